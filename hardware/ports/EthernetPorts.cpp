// The Ethernet port nodes: construction, defaults, project stream, compile
// rules and the port entry. Their pages are in EthernetPages.cpp.
#include "ports/EthernetPorts.h"

#include "core/CModule.h"
#include "core/CProcotol.h"
#include "core/HWHelpers.h"
#include "core/NodeUi.h"

#include <ctlproto/Protocol.h>
#include <hwcatalog/CProtocolInfo.h>
#include <projdata/ProjectStream.h>

#include <QDataStream>
#include <QSet>

namespace {

// The first octet / last octet of a stored address.
int firstOctet(quint32 address)
{
    return int(address >> 24);
}
int lastOctet(quint32 address)
{
    // The low byte of 0xC0A80001 is 1, the last octet of 192.168.0.1.
    return int(address & 0xFF);
}

QList<int> octetsOf(const QString& text)
{
    // isSameSubnet and isAddressPlusOne read entries 0 to 3 with at() and no size check, so the
    // text passed in must split into four octets.
    QList<int> out;
    SplitIPv4ToIntList(text, out);
    return out;
}

void writeRecord(QDataStream& s, const EthernetPortAddress& record)
{
    // The casts keep the bit pattern, and readRecord casts back. A record takes 16 bytes plus 12
    // per route, so two routes make 40 bytes. Order and widths must stay the same as in
    // readRecord, or saved projects no longer load.
    s << qint32(record.ipAddress) << qint32(record.subnetMask) << qint32(record.gateway)
      << qint32(record.routes.size());
    for (const StaticRoute* route : record.routes)
        s << qint32(route->destination) << qint32(route->mask) << qint32(route->gateway);
}

// Reads one record into place; a bad route count or a record cut short
// refuses the stream and leaves the record as it was.
bool readRecord(QDataStream& s, EthernetPortAddress& record)
{
    // Everything is read into locals first and reaches the record only after the last route has
    // been read.
    qint32 address = 0, mask = 0, gateway = 0;
    s >> address >> mask >> gateway;
    if (s.status() != QDataStream::Ok)
        return false;
    qint32 count = 0;
    // 12 is the stored size of one route, three numbers of four bytes each.
    if (!vp::readCount(s, count, 12, ctlproto::kMaxStaticRoutes))
        return false;
    QList<StaticRoute*> routes;
    for (qint32 i = 0; i < count; ++i) {
        qint32 destination = 0, routeMask = 0, routeGateway = 0;
        s >> destination >> routeMask >> routeGateway;
        if (s.status() != QDataStream::Ok) {
            // No record owns these routes yet, so they must be freed before leaving.
            qDeleteAll(routes);
            if (s.status() == QDataStream::ReadPastEnd)
                s.setStatus(QDataStream::ReadCorruptData);
            return false;
        }
        routes.append(new StaticRoute{quint32(destination), quint32(routeMask), quint32(routeGateway)});
    }
    record.ipAddress = quint32(address);
    record.subnetMask = quint32(mask);
    record.gateway = quint32(gateway);
    // The list holds owning pointers: the old routes are deleted before the new list replaces
    // them. From here on the record owns the new ones.
    record.clearRoutes();
    record.routes = routes;
    return true;
}

}  // namespace

int CountChildProtocols(const QObject* node)
{
    int count = 0;
    // Looks at direct children only, so protocols deeper in the tree are not counted; a null node
    // gives 0.
    if (node)
        for (const QObject* child : node->children())
            if (qobject_cast<const CProcotol*>(child))
                ++count;
    return count;
}

// --- construction ---------------------------------------------------------------

CEthernet::CEthernet(QObject* parent) : CPort(parent)
{
    CPort::init(QStringLiteral("Ethernet"));
    // Reads the module name, so it has to follow init. The qualified call states which version
    // runs, since overrides in derived classes are not reached from a constructor.
    CEthernet::setModuleFileName();
    // The extra child type is offered only under this parent; inherits() compares class names and
    // needs no header of that class.
    if (parent && parent->inherits("CNX796C"))
        getSubObjectList().append(QStringLiteral("CPOWERLINK_Master"));
    m_ipConfigState = 0;
    setPortNo(200);
}

CEthernet::~CEthernet() = default;

void CEthernet::setModuleFileName()
{
    setModuleFileNameText(getModuleName());
}

void CEthernet::initNumberedPort(const QString& name)
{
    // With the name "Ethernet1" and the object id 7, the object and display names become
    // "Ethernet1_7" and the module name "Ethernet". The digit is cut so that both coupler ports
    // match the same catalog port name in the protocol checks. The file name is set last because
    // it is taken from the module name.
    const QString full = QStringLiteral("%1_%2").arg(name).arg(ObjectID());
    setObjectName(full);
    setDisplayName(full);
    setModuleName(name.left(name.size() - 1));
    CEthernet::setModuleFileName();
}

CEthernet_PLC::CEthernet_PLC(QObject* parent) : CEthernet(parent)
{
    // The CEthernet constructor has already run and set port number 200; these lines repeat the
    // set-up and end with 201.
    CPort::init(QStringLiteral("Ethernet"));
    CEthernet::setModuleFileName();
    m_ipConfigState = 0;
    setPortNo(201);
}

CEthernet1::CEthernet1(QObject* parent) : CEthernet(parent)
{
    CEthernet1::init(QStringLiteral("Ethernet1"));
    m_ipConfigState = 0;
    setPortNo(200);
}

void CEthernet1::init(const QString& name)
{
    initNumberedPort(name);
}

CEthernet2::CEthernet2(QObject* parent) : CEthernet(parent)
{
    CEthernet2::init(QStringLiteral("Ethernet2"));
    m_ipConfigState = 0;
    setPortNo(201);
}

void CEthernet2::init(const QString& name)
{
    initNumberedPort(name);
}

// --- defaults -------------------------------------------------------------------

bool CEthernet::AllocInOutMem()
{
    m_portAddr[0].ipAddress = IPv4StringToUInt(QStringLiteral("192.168.0.1"));
    m_portAddr[1].ipAddress = IPv4StringToUInt(QStringLiteral("192.168.1.1"));
    m_portAddr[0].subnetMask = m_portAddr[1].subnetMask = IPv4StringToUInt(QStringLiteral("255.255.255.0"));
    // Sets the in-use bits of both ports and keeps any other bits.
    m_portBits |= 0x03;
    return true;
}

bool CEthernet_PLC::AllocInOutMem()
{
    m_portAddr[0].ipAddress = IPv4StringToUInt(QStringLiteral("192.168.0.1"));
    m_portAddr[0].subnetMask = IPv4StringToUInt(QStringLiteral("255.255.255.0"));
    // Sets bit 0 alone, as this class uses just the first record.
    m_portBits |= 0x01;
    return true;
}

// --- project stream ---------------------------------------------------------------

int CEthernet::save(QDataStream& s)
{
    // Calls CUnknown directly and so passes over CPort; load does the same, and the two must be
    // changed together.
    CUnknown::save(s);
    // The count is virtual, 2 here and 1 for CEthernet_PLC, so the stream layout depends on the
    // class. The same count must apply when loading.
    for (int i = 0; i < addressRecordCount(); ++i)
        writeRecord(s, m_portAddr[i]);
    s << m_ipConfigState << qint8(m_portBits) << qint8(m_ntpEnabled);
    for (quint32 server : m_ntpServer)
        s << qint32(server);
    s << qint32(m_ntpInterval);
    // The children come last, after the fixed fields, and load reads them at the same place.
    SaveSonsData(s);
    return 0;
}

int CEthernet::load(QDataStream& s)
{
    CUnknown::load(s);
    // The function returns 0 here as well, so the return value does not tell a caller that reading
    // failed.
    if (s.status() != QDataStream::Ok)
        return 0;
    for (int i = 0; i < addressRecordCount(); ++i)
        if (!readRecord(s, m_portAddr[i]))
            return 0;
    // QDataStream keeps its first error, so one status test after the whole group is enough. The
    // locals keep a short stream from overwriting the switch, server and interval members with
    // partial values.
    qint8 state = 0, bits = 0, ntp = 0;
    s >> state >> bits >> ntp;
    qint32 servers[4] = {0, 0, 0, 0};
    for (qint32& server : servers)
        s >> server;
    qint32 interval = 10;
    s >> interval;
    if (s.status() != QDataStream::Ok)
        return 0;
    m_ipConfigState = state;
    m_portBits = quint8(bits);
    m_ntpEnabled = quint8(ntp);
    for (int i = 0; i < 4; ++i)
        m_ntpServer[i] = quint32(servers[i]);
    m_ntpInterval = interval;
    LoadSonsData(s);
    return 0;
}

int CEthernet_PLC::save(QDataStream& s)
{
    // The base code sees addressRecordCount() as 1 here and writes a single address record.
    return CEthernet::save(s);
}

int CEthernet_PLC::load(QDataStream& s)
{
    return CEthernet::load(s);
}

// --- compile rules ------------------------------------------------------------------

void CEthernet::reportRule(int index, const QString& message)
{
    OutputHWCompileError(index, 0, QStringLiteral("Ethernet ") + message, this, -1, -1);
}

bool CEthernet::isSameSubnet(const QString& first, const QString& second, const QString& mask)
{
    const QList<int> a = octetsOf(first), b = octetsOf(second), m = octetsOf(mask);
    for (int i = 0; i < 4; ++i)
        if ((a.at(i) & m.at(i)) != (b.at(i) & m.at(i)))
            return false;
    return true;
}

bool CEthernet::isAddressPlusOne(const QString& address, const QString& second)
{
    const QList<int> a = octetsOf(address), b = octetsOf(second);
    return a.at(0) == b.at(0) && a.at(1) == b.at(1) && a.at(2) == b.at(2) && b.at(3) == a.at(3) + 1;
}

bool CEthernet::isSameSubnetIfSameMask(const QString& first, const QString& second, const QString& firstMask,
                                       const QString& secondMask)
{
    // Ports with different masks count as being in different subnets, whatever their addresses
    // are.
    if (firstMask != secondMask)
        return false;
    return isSameSubnet(first, second, firstMask);
}

bool CEthernet::checkIPAddress()
{
    if (m_ipConfigState == 0)
        return true;
    const quint32 a1 = m_portAddr[0].ipAddress, a2 = m_portAddr[1].ipAddress;
    // Runs before the range rules, so two ports that both hold 0 are reported as equal addresses.
    if (a1 == a2) {
        reportRule(3672, QStringLiteral("请检查网络配置,两个端口IP不允许相同"));
        return false;
    }
    // Each rule covers both ports before the next one starts. If port 1 begins with 230 and port 2
    // with 127, the 127 error of port 2 is the one reported.
    for (int port = 0; port < 2; ++port)
        if (firstOctet(m_portAddr[port].ipAddress) == 127) {
            reportRule(3690, QStringLiteral(" Ethernet%1中以127开头的IP地址无效，请指定介于1-223之间的其他有效值！")
                                 .arg(port + 1));
            return false;
        }
    for (int port = 0; port < 2; ++port) {
        const int first = firstOctet(m_portAddr[port].ipAddress);
        if (first > 223) {
            reportRule(3691, QStringLiteral("Ethernet%1中%2不是有效值，请指定一个介于1-223之间的其他有效值！")
                                 .arg(port + 1)
                                 .arg(first));
            return false;
        }
    }
    for (int port = 0; port < 2; ++port) {
        const int last = lastOctet(m_portAddr[port].ipAddress);
        if (last == 0 || last == 255) {
            reportRule(3692, QStringLiteral("Ethernet%1的IP地址最后一位不可设置为0或255！").arg(port + 1));
            return false;
        }
    }
    return true;
}

bool CEthernet_PLC::checkIPAddress()
{
    if (m_ipConfigState == 0)
        return true;
    // Only the first record is checked, so the rule about two equal port addresses does not exist
    // for this class.
    const quint32 address = m_portAddr[0].ipAddress;
    const int first = firstOctet(address);
    if (first == 127) {
        reportRule(3690, QStringLiteral("以127开头的IP地址无效，请指定介于1-223之间的其他有效值！"));
        return false;
    }
    if (first > 223) {
        reportRule(3691, QStringLiteral("%1不是有效值，请指定一个介于1-223之间的其他有效值！").arg(first));
        return false;
    }
    const int last = lastOctet(address);
    if (last == 0 || last == 255) {
        reportRule(3692, QStringLiteral("IP地址最后一位不可设置为0或255！"));
        return false;
    }
    return true;
}

bool CEthernet::checkGateway()
{
    if (m_ipConfigState == 0)
        return true;
    // The subnet helpers work on dotted text, so the stored numbers are converted once for the
    // rules below.
    QString address[2], mask[2], gateway[2];
    for (int i = 0; i < 2; ++i) {
        address[i] = IPv4ToString(m_portAddr[i].ipAddress);
        mask[i] = IPv4ToString(m_portAddr[i].subnetMask);
        gateway[i] = IPv4ToString(m_portAddr[i].gateway);
    }
    for (int i = 0; i < 2; ++i)
        if (!isSameSubnet(address[i], gateway[i], mask[i]) && gateway[i] != QLatin1String("0.0.0.0")) {
            reportRule(3693, QStringLiteral("Ethernet%1的默认网关不在由IP地址和子网掩码定义的同一网段（子网）上，请检查！")
                                 .arg(i + 1));
            return false;
        }
    for (int i = 0; i < 2; ++i)
        if (gateway[i] == address[i]) {
            reportRule(3694, QStringLiteral("Ethernet%1的默认网关不能与IP地址相同，请检查！").arg(i + 1));
            return false;
        }
    if (!(parent() && parent()->inherits("CBW_656")))
        for (int i = 0; i < 2; ++i)
            if (isAddressPlusOne(address[i], gateway[i])) {
                reportRule(3695, QStringLiteral("Ethernet%1的默认网关不能比IP地址大1，请检查！").arg(i + 1));
                return false;
            }
    if (isSameSubnetIfSameMask(address[0], address[1], mask[0], mask[1])) {
        reportRule(3696, QStringLiteral("ETHERNET1 与 ETHERNET2 的IP地址不能在同一子网内！"));
        return false;
    }
    return true;
}

bool CEthernet_PLC::checkGateway()
{
    if (m_ipConfigState == 0)
        return true;
    // Applies the subnet and equal-address rules to the single port; the plus-one rule and the
    // comparison between two ports are not used here.
    const QString address = IPv4ToString(m_portAddr[0].ipAddress);
    const QString mask = IPv4ToString(m_portAddr[0].subnetMask);
    const QString gateway = IPv4ToString(m_portAddr[0].gateway);
    if (!isSameSubnet(address, gateway, mask) && gateway != QLatin1String("0.0.0.0")) {
        reportRule(3693, QStringLiteral("默认网关不在由IP地址和子网掩码定义的同一网段（子网）上，请检查！"));
        return false;
    }
    if (gateway == address) {
        reportRule(3694, QStringLiteral("默认网关不能与IP地址相同，请检查！"));
        return false;
    }
    return true;
}

bool CEthernet::checkProtocolLimit()
{
    CProtocolInfo* info = CProtocolInfo::getInstance();
    auto* module = qobject_cast<CModule*>(parent());
    if (!info || !module)
        return false;
    const QString model = module->getModuleName();
    if (model.isEmpty())
        return false;
    const auto& commun = info->GetCommunInfo().mapCommun;
    const auto entry = commun.constFind(model);
    if (entry == commun.constEnd())
        return false;
    const QMap<int, QString>& ports = info->GetNXPortInfo().mapPort;
    bool found = false;
    int portId = 0;
    // Name and number must both match, because the two coupler ports share the module name
    // "Ethernet" and differ only in their numbers, 200 and 201.
    for (auto it = ports.constBegin(); it != ports.constEnd() && !found; ++it)
        if (it.value() == getModuleName() && uint(it.key()) == getPortNo()) {
            portId = it.key();
            found = true;
        }
    if (!found)
        return false;
    const tagPortLimit* limit = entry->mapPortLimit.value(portId, nullptr);
    if (!limit)
        return false;
    int count = 0;
    QStringList names;
    CollectPortProtocols(this, count, names);
    // The protocols are already on the port here, so reaching the maximum is still allowed: with a
    // limit of 4, four pass and five give 3704.
    if (count <= limit->nProtocolMax)
        return true;
    OutputHWCompileError(3704, 0, model + QStringLiteral("下Ethernet口协议个数超限，请检查！"), this, -1, -1);
    return false;
}

bool CEthernet::checkModbusSlavePorts()
{
    QSet<QString> used;
    for (CUnknown* child : ChildObjects()) {
        if (!child->inherits("CModbusTCP_Slave"))
            continue;
        // The TCP port is read as text from the parameter with this key and compared as text;
        // slaves without a value are left out.
        const QString port = child->getModuleParmeter().value(QStringLiteral("10087"));
        if (port.isEmpty())
            continue;
        // The first slave with a port number keeps it, and the error is attached to the later one.
        // Checking stops at the first duplicate.
        if (used.contains(port)) {
            OutputHWCompileError(3697, 0,
                                 QStringLiteral("模块%1 端口已经被使用，请重新设置！").arg(child->DisplayName()), child,
                                 -1, -1);
            return false;
        }
        used.insert(port);
    }
    return true;
}

int CEthernet::compile(char cplType)
{
    // The operators stop at the first failing check, so a compile reports at most one of these
    // problems, and the core compile does not start after a failure.
    if (!checkIPAddress() || !checkGateway() || !checkProtocolLimit())
        return -1;
    if (CUnknown::compile(cplType) != 0)
        return -1;
    if (!checkModbusSlavePorts())
        return -1;
    // Reached only when every step has passed; after a failure this function leaves the mark as it
    // was.
    m_bNeedCompile = false;
    return 0;
}

bool CEthernet::checkProtocolCount()
{
    QObject* owner = parent();
    auto* module = qobject_cast<CModule*>(owner);
    // Compares the exact class name, so unlike inherits() it also turns away classes derived from
    // CNX791C.
    if (!module || qstrcmp(owner->metaObject()->className(), "CNX791C") != 0)
        return false;
    // Adds up the protocols on all Ethernet ports of the coupler, not just this one: two on port 1
    // and one on port 2 give 3.
    int count = 0;
    for (QObject* child : owner->children())
        if (child->inherits("CEthernet"))
            count += CountChildProtocols(child);
    CProtocolInfo* info = CProtocolInfo::getInstance();
    if (!info)
        return false;
    const auto& commun = info->GetCommunInfo().mapCommun;
    const auto entry = commun.constFind(module->getModuleName());
    if (entry == commun.constEnd())
        return false;
    int portId = -1;
    const QMap<int, QString>& ports = info->GetNXPortInfo().mapPort;
    // Matches by name alone and stops at the first hit. QMap runs in key order, so both coupler
    // ports take the entry with the lowest matching key and are held to the same limit.
    for (auto it = ports.constBegin(); it != ports.constEnd(); ++it)
        if (it.value() == getModuleName()) {
            portId = it.key();
            break;
        }
    if (portId == -1)
        return false;
    const tagPortLimit* limit = entry->mapPortLimit.value(portId, nullptr);
    if (!limit)
        return false;
    // Asks for room for one more, hence the strict comparison: with a limit of 4, a count of 3
    // allows an addition and 4 does not. checkProtocolLimit, which tests what is already there,
    // accepts 4.
    if (count < limit->nProtocolMax)
        return true;
    HWInformation(QStringLiteral("已达到最大协议数量%1，不允许添加协议！").arg(limit->nProtocolMax));
    return false;
}

// --- the port entry -----------------------------------------------------------------

void CEthernet::fillPortSettings(tagEthPortSettings& settings) const
{
    settings.byMode = quint8(m_ipConfigState);
    // Both address sets are copied below whatever the bits say; these flags travel along to tell
    // which ports are in use.
    settings.bySetFlags = m_portBits;
    for (int i = 0; i < 2; ++i) {
        tagEthAddressSet& set = settings.sets[i];
        set.ulIP = m_portAddr[i].ipAddress;
        set.ulMask = m_portAddr[i].subnetMask;
        set.ulGateway = m_portAddr[i].gateway;
        // Cleared first so that filling the same settings twice does not double the routes. The
        // routes are copied by value, so the settings do not depend on the pointers owned by the
        // port.
        set.routes.clear();
        for (const StaticRoute* route : m_portAddr[i].routes)
            set.routes.append({route->destination, route->mask, route->gateway});
    }
}

int CEthernet::FillEthernetPortDnLoadInfo(bool bigEndian, tagPortDnLoadInfo& entry)
{
    tagEthPortSettings settings;
    fillPortSettings(settings);
    // The leading :: selects the free function; without it the member of the same name would hide
    // it and the call would not compile.
    return ::FillEthernetPortDnLoadInfo(this, bigEndian, settings, entry);
}

QVariantList CEthernet::timeSyncValues() const
{
    // Six values in fixed positions: the switch at 0, the servers at 1 to 4 and the interval at 5.
    // Changing the order would shift what a reader finds at each index.
    return {uint(m_ntpEnabled), m_ntpServer[0], m_ntpServer[1], m_ntpServer[2], m_ntpServer[3], m_ntpInterval};
}
