#pragma once
// The configured CANopen master and slaves of a project: a logic device per
// CANopen master protocol node (its general properties and the slaves'
// heartbeat consumer times) and per CANopen slave node (its general
// properties, PDOs with their mapping entries, device parameter trees and
// SDO time-out). A logic device is a Qt child of its node and travels with
// it in the project stream.

#include "fieldbus/canopen/CanOpenProperties.h"
#include "fieldbus/canopen/CanOpenRecords.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class CanOpenSlaveDevice;

class CanOpenLogicDevice : public QObject {
    Q_OBJECT
public:
    explicit CanOpenLogicDevice(QObject* parent = nullptr) : QObject(parent) {}

    // The description name.
    virtual void save(QDataStream& s) const;
    virtual void load(QDataStream& s);

    // The name of the description the node was made from (the master's
    // product name, or the slave's EDS product name).
    QString deviceDescName;

signals:
    // The PDO mapping changed: entries were added or removed.
    void ChannleChanged();
};

class CanOpenMasterLogicDevice : public CanOpenLogicDevice {
    Q_OBJECT
public:
    // The property defaults, node id "0x7F" and NMT start-up bit 0 set.
    explicit CanOpenMasterLogicDevice(QObject* parent = nullptr);

    // Description name, properties, parameter product name, IP address,
    // subnet mask, gateway, then the heartbeat map (count, key text and
    // time per entry, in key order). A read entry replaces one of its key.
    void save(QDataStream& s) const override;
    void load(QDataStream& s) override;

    CanOpenMasterDeviceProperties properties;
    QString parameterProductName;
    QString ipAddress = QStringLiteral("192.168.0.5");
    QString subnetMask = QStringLiteral("255.255.255.0");
    QString gateway = QStringLiteral("0.0.0.0");
    // Slave node id text (decimal) -> heartbeat consumer time in ms. Its
    // keys are also the node ids in use under the master.
    QMap<QString, int> heartbeatConsumers;
};

class CanOpenSlaveLogicDevice : public CanOpenLogicDevice {
    Q_OBJECT
public:
    explicit CanOpenSlaveLogicDevice(QObject* parent = nullptr) : CanOpenLogicDevice(parent) {}

    // Description name, properties, the PDOs (count and records), the
    // parameter roots (count and trees), the SDO time-out. Loading appends
    // to the lists.
    void save(QDataStream& s) const override;
    void load(QDataStream& s) override;

    // The registered slave description of the description name; null when
    // there is none.
    CanOpenSlaveDevice* edsDevice() const;
    // Takes the general properties from the description (the producer time
    // stays) and resolves the EMCY COB-ID for the node id.
    void initFromEds();
    // Appends the receive PDOs, then the transmit PDOs of the description,
    // each with its communication parameters; nothing without one.
    void initPdoMappings();
    // Appends the trees of the communication, manufacturer and standardized
    // areas of the description; nothing without one.
    void initDeviceParameters();
    // The communication parameters of the PDOs at their positions in the
    // list (1400h + i for receive, 1800h + i for transmit PDOs): the COB-ID
    // (a node-id term and an offset resolved for the node id; bit 31 clears
    // the valid flag), transmission type, inhibit time and event timer
    // ("0x0" where the object has no such sub-index). Without a description
    // "pDevice = NULL" is reported and nothing changes.
    void fillPdoCommunication(QList<PdoMappingInstance>& pdos, bool transmit);
    // The first parameter root whose index text equals the text ignoring
    // case (the roots carry the area names), or null.
    DeviceParameterObject* findParameter(const QString& text);
    const DeviceParameterObject* findParameter(const QString& text) const;
    // "0x%1" of the EDS offset plus the node id when the EMCY COB-ID text is
    // an offset and a node-id term joined by '+'; other texts stay.
    void resolveEmcyCobId();

    CanOpenSlaveDeviceProperties properties;
    // All receive PDOs, then all transmit PDOs.
    QList<PdoMappingInstance> pdoMappings;
    // "Communication Area", "Manufacturer Area", "Standardized Area".
    QList<DeviceParameterObject> deviceParameters;
    // Milliseconds.
    qint16 sdoTimeout = 1000;
};
