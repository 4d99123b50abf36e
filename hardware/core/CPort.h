#pragma once
// The base of every port node (Ethernet, serial, PCIe, extension bus,
// CANopen): node type 23, shown by its model name; it writes its redundancy
// check-box state and its children (the protocols) after the node fields.

#include "core/CUnknown.h"

#include <QByteArray>
#include <QList>
#include <array>

// One port entry of the owning module's record: a 7-byte head (port number
// uint16, entry byte, payload length uint32, in the record's byte order)
// followed by the payload.
struct tagPortDnLoadInfo {
    quint16 usPortNo = 0;
    quint8 byEntry = 0;  // serial: the redundancy state; Ethernet: the address sets written
    quint32 ulPayloadLen = 0;
    QByteArray payload;
    static constexpr int kHeadSize = 7;
    // Head and payload as they go on the wire.
    QByteArray bytes(bool bigEndian) const;
};

// What an Ethernet port carries into its entry: the mode byte, the set
// flags (bit 0 the first address set, bit 1 the second) and per set the
// IPv4 address, subnet mask, gateway and routes (three 32-bit values each),
// all host order.
struct tagEthAddressSet {
    quint32 ulIP = 0;
    quint32 ulMask = 0;
    quint32 ulGateway = 0;
    QList<std::array<quint32, 3>> routes;
};
struct tagEthPortSettings {
    quint8 byMode = 0;
    quint8 bySetFlags = 0;
    tagEthAddressSet sets[2];
};

class CPort : public CUnknown {
    Q_OBJECT
public:
    explicit CPort(QObject* parent = nullptr);
    ~CPort() override;

    // The object name is "<model>_<id>", the display name the model itself.
    void init(const QString& model) override;
    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    bool iFDelete() const override { return false; }
    // A port has no record of its own: its settings travel in its module's.
    bool CompareAddDnloadData(const tagHWDevInfo*, const tagHWDevInfo*) override { return false; }

    // The redundancy check box: 0 unchecked, 2 checked.
    int redundancyState() const { return m_iRedCheckState; }
    void setRedundancyState(int state) { m_iRedCheckState = state; }

    // --- protocols, pages, menu and port entries ------------------------------
    // "打开", "添加", "移除" (with a main control BW-656 only the port shown as
    // "Profibus" gets "打开" and "添加").
    void createContextMenu(QMenu* menu) override;
    // Adds a protocol within the catalog's limits of this port (in all and
    // per protocol); false when cancelled or refused.
    bool addSubObject(QString& name, CUnknown*& parent) override;
    // The default parameters of the catalog's port configuration; false
    // without one.
    bool AllocInOutMem() override;
    QString getIPAddress() override { return getModuleAddress(); }
    bool isCanDelete() const override;
    // The pages "参数配置" and "设备信息", then the diagnosis page.
    bool onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex) override;

    virtual bool isSameAddress(const QString& address) { return getModuleAddress() == address; }
    // 100..199 serial ports; other kinds have other numbers.
    virtual uint getPortNo() { return m_uiPortNo; }
    virtual void setPortNo(uint number) { m_uiPortNo = number; }
    virtual void createParamPage(QTabWidget* tabs);
    virtual void createDeviceInfoPage(QTabWidget* tabs, const QString& name);
    // The serial-port entry: 7 + payload bytes; a port numbered outside
    // 100..199 gets an empty payload (7).
    int FillComPortDnLoadInfo(bool bigEndian, tagPortDnLoadInfo& entry);
    // The protocols on a port that count against its limits, and their
    // model names.
    static void CollectPortProtocols(CPort* port, int& count, QStringList& names);
    // The port's part of the download image: each protocol's walk (an OPC
    // UA server only when it is supported); the last walk's result, 0
    // without protocols.
    int appendDownloadData(char*& position, const char* end = nullptr) const;
    // The final check of an added "OPCUA_Server": the dual-Ethernet
    // coupler's server count, then a server certificate (made when none).
    bool checkAddProtocol(const QString& name, int maximum);

public slots:
    virtual void onCfgComboBoxChange(QString strValue);
    virtual void onCfgRedCheckBoxChange(int state) { m_iRedCheckState = state; }

protected:
    int m_iRedCheckState = 0;
    uint m_uiPortNo = 0;
};

// The Ethernet-port entry of a CEthernet or CEthernet_PLC port (the second
// address set only for ports that are not CEthernet_PLC): 7 + payload bytes.
int FillEthernetPortDnLoadInfo(CPort* port, bool bigEndian, const tagEthPortSettings& settings,
                               tagPortDnLoadInfo& entry);
