/*
 * Reads ProtocolInfo.ini once and spreads it over tables for ports, protocols, the devices of each
 * controller and the port limits of each remaining section. The constructor loads the settings,
 * then sorts the "section/name" keys by prefix and passes each group to its own reader.
 * GetCommnuMaxNum() answers from the controller table without going back to the settings. Port
 * limits are held through owning pointers, which is why tagPortLimitMap has its own copy
 * operations.
 */
#include <hwcatalog/CProtocolInfo.h>

#include "CatalogText.h"

#include <base/SettingsReader.h>

#include <QFileInfo>

tagPortLimitMap::tagPortLimitMap(const tagPortLimitMap& other)
{
    // Each map deletes its limits in its destructor, so a copy needs limits of its own; shared
    // pointers would be freed twice.
    for (auto it = other.mapPortLimit.cbegin(); it != other.mapPortLimit.cend(); ++it)
        mapPortLimit.insert(it.key(), new tagPortLimit(*it.value()));
}

tagPortLimitMap& tagPortLimitMap::operator=(const tagPortLimitMap& other)
{
    // On self-assignment clear() would destroy the very limits that are about to be copied.
    if (this == &other)
        return *this;
    clear();
    for (auto it = other.mapPortLimit.cbegin(); it != other.mapPortLimit.cend(); ++it)
        mapPortLimit.insert(it.key(), new tagPortLimit(*it.value()));
    return *this;
}

tagPortLimitMap::~tagPortLimitMap()
{
    clear();
}

void tagPortLimitMap::clear()
{
    qDeleteAll(mapPortLimit);
    mapPortLimit.clear();
}

CProtocolInfo* CProtocolInfo::m_pInstance = nullptr;

CProtocolInfo* CProtocolInfo::getInstance()
{
    if (!m_pInstance)
        m_pInstance = new CProtocolInfo;
    return m_pInstance;
}

void CProtocolInfo::ReleaseInstance()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

CProtocolInfo::CProtocolInfo() : m_pSettings(new vp::SettingsReader)
{
    // The load must come first, because ReadProtocolInfo() takes its key list from the loaded
    // settings.
    m_pSettings->load(GetProtocolInfoPath());
    ReadProtocolInfo();
}

CProtocolInfo::~CProtocolInfo()
{
    delete m_pSettings;
}

QString CProtocolInfo::GetProtocolInfoPath()
{
    const QString path = hwcat::CatalogFile(QStringLiteral("Target/HardWare/ProtocolInfo.ini"));
    return QFileInfo(path).isFile() ? path : QString();
}

void CProtocolInfo::ReadProtocolInfo()
{
    QStringList portKeys;
    QStringList protocolKeys;
    QStringList communKeys;
    for (const QString& key : m_pSettings->allKeys()) {
        // The prefix tests respect case. ControlInfo keys go into no list, since ReadControlInfo()
        // addresses them by array path; in communKeys they would show up as a section with port
        // limits.
        if (key.startsWith(QLatin1String("Port")))
            portKeys.append(key);
        else if (key.startsWith(QLatin1String("Protocol")))
            protocolKeys.append(key);
        else if (!key.startsWith(QLatin1String("ControlInfo")))
            communKeys.append(key);
    }
    ReadPortInfo(portKeys);
    ReadProtocolInfo(protocolKeys);
    ReadControlInfo();
    ReadCommunInfo(communKeys);
}

void CProtocolInfo::ReadPairs(const QStringList& keys, const QString& idKey, const QString& nameKey,
                              QMap<int, QString>& table) const
{
    // Entries are numbered from 1 and gaps are allowed, but the number of keys bounds the search.
    // With PortID1, PortName1, PortID3 and PortName3 there are four keys, so n runs to 4 and entry
    // 3 is found.
    for (int n = 1; n <= keys.size(); ++n) {
        const QString id = idKey.arg(n);
        if (!keys.contains(id))
            continue;
        const QString idText = m_pSettings->text(id);
        const QString name = m_pSettings->text(nameKey.arg(n));
        // An entry needs both an ID and a name. ID text that is no number is stored under 0, and a
        // repeated ID keeps the last name.
        if (!idText.isEmpty() && !name.isEmpty())
            table.insert(idText.toInt(), name);
    }
}

void CProtocolInfo::ReadPortInfo(const QStringList& portKeys)
{
    ReadPairs(portKeys, QStringLiteral("Port/PortID%1"), QStringLiteral("Port/PortName%1"), m_portInfo.mapPort);
}

void CProtocolInfo::ReadProtocolInfo(const QStringList& protocolKeys)
{
    ReadPairs(protocolKeys, QStringLiteral("Protocol/ProtocolID%1"), QStringLiteral("Protocol/ProtocolName%1"),
              m_protocolInfo.mapProtocol);
}

void CProtocolInfo::ReadControlInfo()
{
    // An element without keys adds nothing, so no array is walked further
    // than its group has keys (a damaged size must not mean billions of
    // look-ups).
    const QString array = QStringLiteral("ControlInfo");
    const int keys = m_pSettings->keysIn(array).size();
    const int controllers = qMin(m_pSettings->arraySize(array), keys);
    for (int i = 1; i <= controllers; ++i) {
        const QString element = array + QLatin1Char('/') + QString::number(i);
        const QString controller = m_pSettings->text(element + QStringLiteral("/control"));
        const QString commun = element + QStringLiteral("/Commun");
        const int entries = qMin(m_pSettings->arraySize(commun), keys);
        for (int j = 1; j <= entries; ++j) {
            const QString entry = commun + QLatin1Char('/') + QString::number(j);
            // GetCommnuMaxNum() reads the name with first() and the number with last(), so this
            // order must stay. The paths look like "ControlInfo/1/Commun/2/Name", with both
            // indexes counted from 1.
            m_mapControlInfo.insert(controller, QStringList{m_pSettings->text(entry + QStringLiteral("/Name")),
                                                            m_pSettings->text(entry + QStringLiteral("/MaxNum"))});
        }
    }
}

QMap<QString, QStringList> CProtocolInfo::GetCommunToKeysMap(const QStringList& keys)
{
    QMap<QString, QStringList> sections;
    for (const QString& key : keys) {
        const int slash = key.indexOf(QLatin1Char('/'));
        // "COM/PortID1" is filed under "COM"; a key without a slash forms a section of its own
        // name. The index operator creates the empty list on first use.
        sections[slash < 0 ? key : key.left(slash)].append(key);
    }
    return sections;
}

void CProtocolInfo::ReadCommunInfo(const QStringList& communKeys)
{
    const QMap<QString, QStringList> sections = GetCommunToKeysMap(communKeys);
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        tagPortLimitMap limits;
        for (const QString& key : it.value()) {
            const int slash = key.indexOf(QLatin1Char('/'));
            QString name = key.mid(slash + 1);
            // Dropping the last character lets "PortID1" pass as "PortID", while
            // "PortID1_Protocol_MAX" becomes "PortID1_Protocol_MA" and is skipped. The suffix is
            // therefore exactly one character long.
            name.chop(1);
            if (name != QLatin1String("PortID"))
                continue;
            const int portId = m_pSettings->text(key).toInt();
            auto* limit = new tagPortLimit;
            limit->nProtocolMax = m_pSettings->number(key + QStringLiteral("_Protocol_MAX"), 0);
            const QString protocolPrefix = key + QStringLiteral("_Protocol");
            // The whole key list is searched, but the prefix includes the section, so equal port
            // keys of other sections do not match. Keys ending in MAX are left out because the
            // overall maximum was read just above.
            for (const QString& m : communKeys) {
                if (!m.startsWith(protocolPrefix) || m.endsWith(QLatin1String("MAX")))
                    continue;
                const QString value = m_pSettings->text(m);
                const int bar = value.indexOf(QLatin1Char('|'));
                // The value "3|8" stores a maximum of 8 for protocol 3. Without a bar the same
                // number serves as both, so "5" stores 5 for protocol 5.
                const QString id = bar < 0 ? value : value.left(bar);
                const QString most = bar < 0 ? value : value.mid(bar + 1);
                limit->mapProtocolMax.insert(id.toInt(), most.toInt());
            }
            // Two keys of a section may name the same port number; the later one wins and the
            // earlier limit is freed before its pointer is overwritten.
            delete limits.mapPortLimit.value(portId, nullptr);
            limits.mapPortLimit.insert(portId, limit);
        }
        // The table receives a deep copy, as the local map deletes its own limits at the end of
        // each pass.
        m_communInfo.mapCommun.insert(it.key(), limits);
    }
}

int CProtocolInfo::GetCommnuMaxNum(const QString& controller, const QString& device) const
{
    // The entries of a controller come newest first.
    for (const QStringList& entry : m_mapControlInfo.values(controller)) {
        // The device name must match exactly, including case. If a controller lists a device
        // twice, the entry read last decides. The 0 at the end covers an unknown controller as
        // well as an unknown device.
        if (!entry.isEmpty() && entry.first() == device)
            return entry.last().toInt();
    }
    return 0;
}
