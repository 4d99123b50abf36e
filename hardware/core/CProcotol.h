#pragma once
// The base of every protocol node placed on a port (DP master, Modbus,
// POWERLINK, private bus, OPC UA server): node type 24, its kind code, its
// IEC task ("No Task" when none) and the bytes of its last download record.
// Concrete protocol classes write their own children.

#include "core/CUnknown.h"

#include <QByteArray>

class CProcotol : public CUnknown {
    Q_OBJECT
public:
    explicit CProcotol(QObject* parent = nullptr);
    ~CProcotol() override;

    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    // The task and device-address checks, the node walk, then the area
    // check; -1 when any fails.
    int compile(char cplType) override;
    virtual bool checkIECTask() { return true; }
    virtual bool checkDeviceAddresses() { return true; }

    quint16 getProtocolType() const { return m_usProtocolType; }
    void setProtocolType(quint16 kind) { m_usProtocolType = kind; }
    const QByteArray& keptDownloadBytes() const { return m_baDownload; }
    void setKeptDownloadBytes(const QByteArray& bytes) { m_baDownload = bytes; }
    // The address text the next device added below gets.
    virtual QString getCurDeviceAddress() { return m_strCurDeviceAddress; }
    void setCurDeviceAddress(const QString& address) { m_strCurDeviceAddress = address; }
    // Whether an OPC UA server node may be compiled, counted and copied.
    virtual bool isOPCUASupported() const { return true; }

protected:
    quint16 m_usProtocolType = 0;
    QByteArray m_baDownload;
    QString m_strCurDeviceAddress = QStringLiteral("0");
};
