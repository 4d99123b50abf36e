#pragma once
// The Ethernet port nodes of controllers and couplers: the IPv4 settings of
// up to two physical ports (address, mask, default gateway, static routes),
// the NTP time synchronisation, the compile checks of those settings and of
// the protocols on the port, their project stream and what the port carries
// into its owner's download record.
//
//   CEthernet      a controller module's interface ("Ethernet1" and
//                  "Ethernet2" in one node), port number 200
//   CEthernet_PLC  a controller's single port (only the first record), 201
//   CEthernet1     port 1 of the dual-Ethernet coupler CNX791C, 200
//   CEthernet2     port 2 of that coupler, 201
//
// IPv4 numbers carry the first octet in the most significant byte (the form
// QHostAddress::toIPv4Address gives); 0 means not set.

#include "core/CPort.h"

#include <QList>
#include <QPointer>
#include <QVariantList>

class QTabWidget;
class QWidget;

// One static route.
struct StaticRoute {
    quint32 destination = 0;
    quint32 mask = 0;
    quint32 gateway = 0;
};

// The settings of one physical port. Owns its routes (in the order the
// user entered them): removing one from the list is the remover's to free.
struct EthernetPortAddress {
    quint32 ipAddress = 0;
    quint32 subnetMask = 0;
    quint32 gateway = 0;
    QList<StaticRoute*> routes;

    EthernetPortAddress() = default;
    ~EthernetPortAddress() { clearRoutes(); }
    EthernetPortAddress(const EthernetPortAddress&) = delete;
    EthernetPortAddress& operator=(const EthernetPortAddress&) = delete;
    void clearRoutes()
    {
        qDeleteAll(routes);
        routes.clear();
    }
};

class CEthernet : public CPort {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CEthernet(QObject* parent = nullptr);
    ~CEthernet() override;

    // The stream: the node fields (no redundancy state), both port records
    // with their routes, the check-box state, the port bits, the NTP
    // settings, then the protocols. A route count below 0 or above the
    // route maximum, or a record cut short, refuses the stream.
    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    // Address and gateway rules, the catalog's protocol limit, the core's
    // compile, the Modbus TCP slave ports: 0, or -1 at the first failure
    // (reported). Success clears the node's needs-compile mark.
    int compile(char cplType) override;
    // "打开" (with the project tree), "添加" (editing allowed).
    void createContextMenu(QMenu* menu) override;
    // Default addresses: port 1 192.168.0.1, port 2 192.168.1.1, masks
    // 255.255.255.0, both ports in use. Nothing from the catalog.
    bool AllocInOutMem() override;
    // Enables the open NTP page (only while the view is open).
    void setEdited(bool edited) override;
    void setModuleFileName() override;
    bool iFDelete() const override { return false; }
    bool isCanDelete() const override { return false; }
    // Pages: NTP "时间同步", information "信息".
    bool onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex) override;
    void createDeviceInfoPage(QTabWidget* tabs, const QString& name) override;

    // May one more protocol go on this port of a dual-Ethernet coupler?
    // The box "已达到最大协议数量%1，不允许添加协议！" when not.
    virtual bool checkProtocolCount();
    // The address rules (3672, 3690-3692) and gateway rules (3693-3696);
    // true without checks while the IP configuration is off.
    virtual bool checkIPAddress();
    virtual bool checkGateway();
    // The catalog's protocol maximum of the port (3704); a missing catalog
    // entry fails without a message.
    bool checkProtocolLimit();
    // Two Modbus TCP slaves on the port with one TCP port (3697).
    bool checkModbusSlavePorts();

    // The NTP tab; the page is remembered (guarded) while it lives.
    void createNtpPage(QTabWidget* tabs);
    QWidget* ntpPage() const { return m_ntpPage; }

    // The port entry of the owner's record, from the members: the mode from
    // the check-box state, the address sets of the ports in use.
    void fillPortSettings(tagEthPortSettings& settings) const;
    int FillEthernetPortDnLoadInfo(bool bigEndian, tagPortDnLoadInfo& entry);
    // The time synchronisation as the controller records read it by name:
    // the switch, the four servers and the interval.
    Q_INVOKABLE QVariantList timeSyncValues() const;

    // Dotted-text helpers of the rules (each text split into four octets).
    static bool isSameSubnet(const QString& first, const QString& second, const QString& mask);
    static bool isAddressPlusOne(const QString& address, const QString& second);
    static bool isSameSubnetIfSameMask(const QString& first, const QString& second, const QString& firstMask,
                                       const QString& secondMask);
    // The number of physical ports whose records this class uses (2; the
    // controller's own port 1).
    virtual int addressRecordCount() const { return 2; }

    // --- settings (the IP page, the NTP tab and the controller records read
    // and write them) ---
    EthernetPortAddress m_portAddr[2];  // "Ethernet1", "Ethernet2"
    qint8 m_ipConfigState = 0;           // the IP page's check box: 0 off, 2 on
    quint8 m_portBits = 0;               // bit 0 port 1 in use, bit 1 port 2
    quint8 m_ntpEnabled = 0;             // 1: the clock follows the NTP servers
    quint32 m_ntpServer[4] = {0, 0, 0, 0};
    qint32 m_ntpInterval = 10;           // seconds, 10 to 86400

public slots:
    void onNtpParameterChanged();

protected:
    // Object and display name "<name>_<id>", module name the name without
    // its last character (the numbered coupler ports).
    void initNumberedPort(const QString& name);
    // The view of the port: the pages asked for (the IP page only on the
    // controller's port), then the information tab; the edit state applied.
    enum Pages { IpPage = 1, NtpPage = 2 };
    bool openPages(QTabWidget* tabs, QString pageName, int pages);
    // Reports a failed rule: "Ethernet " and the message, on this port.
    void reportRule(int index, const QString& message);

    QPointer<QWidget> m_ntpPage;  // the open view's NTP tab, not owned
};

class CEthernet_PLC : public CEthernet {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CEthernet_PLC(QObject* parent = nullptr);
    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    // Port 1 192.168.0.1/255.255.255.0, in use.
    bool AllocInOutMem() override;
    // Pages: "参数配置" (the IP and route page), "时间同步", "信息".
    bool onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex) override;
    bool checkIPAddress() override;
    bool checkGateway() override;
    int addressRecordCount() const override { return 1; }
    // The IP and route page, bound to this port and loaded.
    void createIpConfigPage(QTabWidget* tabs);
};

class CEthernet1 : public CEthernet {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CEthernet1(QObject* parent = nullptr);
    void init(const QString& name) override;
    // The information page only.
    bool onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex) override;
};

class CEthernet2 : public CEthernet {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CEthernet2(QObject* parent = nullptr);
    void init(const QString& name) override;
    bool onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex) override;
};

// The direct children of the node that are protocols.
int CountChildProtocols(const QObject* node);
