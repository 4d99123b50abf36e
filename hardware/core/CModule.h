#pragma once
// The base of every module node (controllers, bus heads, couplers, devices,
// I/O modules): node type 22, the module category, the kind code of its
// download record and the bytes of its last download record, which travel
// with the project stream. Concrete module classes append their own fields
// and write their children themselves.

#include "core/CUnknown.h"

#include <QByteArray>

class CModule : public CUnknown {
    Q_OBJECT
public:
    // 0 the station's controller, 1 a bus coupler or head with its own
    // record, 2 a POWERLINK controlled-node coupler, 3 a device or I/O
    // module, 4 the default.
    enum Category : quint8 { Controller = 0, Coupler = 1, PowerlinkCoupler = 2, Device = 3, Default = 4 };

    explicit CModule(QObject* parent = nullptr);
    ~CModule() override;

    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    // The module's checks, then the node walk; -1 when either fails.
    int compile(char cplType) override;
    virtual bool checkChannelNames() { return true; }
    virtual bool checkPortProtocols() { return true; }
    // True when any change entry of the module's record is not 0.
    bool hasAnyFlagSet() const;
    // The module's data in the download image: its own record, then for
    // each port the protocols on it (an unsupported OPC UA server skipped)
    // and their modules the same way. False (nothing more written) when a
    // copy would pass end.
    bool copyDownloadData(char*& cursor, const char* end) const;

    quint8 getModuleCategory() const { return m_byModuleCategory; }
    void setModuleCategory(quint8 category) { m_byModuleCategory = category; }
    // The kind code of the node's download record (20 controller, 2 DP
    // module, ...).
    quint16 getModuleKind() const { return m_usModuleKind; }
    void setModuleKind(quint16 kind) { m_usModuleKind = kind; }
    // The node's last download record (at most 65535 bytes in the stream).
    const QByteArray& keptDownloadBytes() const { return m_baDownload; }
    void setKeptDownloadBytes(const QByteArray& bytes) { m_baDownload = bytes; }
    // The text of the SOE channel of that (upper-cased) variable; empty when
    // the module has none.
    virtual QString findSOEDeviceByVar(const QString& upperName) { Q_UNUSED(upperName) return QString(); }
    // Whether an OPC UA capable node may be compiled and counted.
    virtual bool isOPCUASupported() const { return false; }
    // A DP device of a redundant pair (the DP module class fills these):
    // its redundancy flag, the object id of its partner (-1 none), and the
    // partner's side of a pair that ends.
    virtual bool isRedundant() const { return false; }
    virtual int redundantPartnerId() const { return -1; }
    virtual void setRedundancyFlag(bool redundant) { Q_UNUSED(redundant) }
    virtual void setRedundantPartnerId(int id) { Q_UNUSED(id) }
    // The device-information page's facts of a DP device: the vendor name
    // of its device-description record and the record's model text (false
    // when the module has no record).
    virtual QString deviceVendorName() const { return QString(); }
    virtual bool deviceModelText(QString& text) const { Q_UNUSED(text) return false; }

protected:
    quint8 m_byModuleCategory = Default;
    quint16 m_usModuleKind = 0;
    QByteArray m_baDownload;
};
