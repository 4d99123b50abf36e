/*
 * Holds one server's certificate name, flag bytes, trusted clients and users, and streams them to
 * and from the project file. Construction may register a default certificate in the station's
 * store; load takes that registration back before it reads the saved name. Users sit in a map
 * under their upper-cased names, while a separate list keeps the typed names in display order, so
 * adding, renaming and removing touch both. save and load must agree field by field; save writes
 * one layout, while load also accepts older shapes chosen by the stream version.
 */
#include "opcua/COPCUASecurityData.h"

#include "opcua/COPCUA_Server.h"

#include <base/Paths.h>
#include <corefunc/CoreFunc.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/ProjectStream.h>
#include <projdata/VpCodes.h>
#include <tlshelper/TlsHelper.h>

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

COPCUASecurityData::SaltSource g_saltSource = nullptr;

// The order in which the stream carries the flag bytes.
constexpr int kStreamOrder[COPCUASecurityData::kFlagCount] = {0, 2, 3, 1, 4, 5, 6, 7, 8, 9, 10, 11};

// Null while no station is open, so callers test the pointer. It is looked up anew at each use
// rather than kept.
CertContainer* stationStore()
{
    CStation* station = CAppGlobalFunc::GetStation();
    return station ? &station->GetCertContainer() : nullptr;
}

// A list read as qint32 count and texts; false when the count does not read.
bool readList(QDataStream& s, QStringList& out)
{
    qint32 n = 0;
    // The last argument grows with the texts in an entry: 4 here, 8 for a key and value, 12 for a
    // user's three texts. An empty QString alone takes 4 bytes in a QDataStream.
    if (!vp::readCount(s, n, 4))
        return false;
    out.clear();
    for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        QString text;
        s >> text;
        out << text;
    }
    return s.status() == QDataStream::Ok;
}

// The data stream's text map (count, then key and value texts), in key order.
bool readTextMap(QDataStream& s, QMap<QString, QString>& out)
{
    qint32 n = 0;
    if (!vp::readCount(s, n, 8))
        return false;
    out.clear();
    for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        QString key;
        QString value;
        s >> key >> value;
        // A repeated key keeps its last value.
        out.insert(key, value);
    }
    return s.status() == QDataStream::Ok;
}

// The fill comes first because clear alone would release the buffer with its characters still in
// it. It reaches this string's own buffer only, so the text must not be shared with another
// QString.
void wipe(QString& text)
{
    text.fill(QLatin1Char('\0'));
    text.clear();
}

}  // namespace

COPCUASecurityData::COPCUASecurityData(COPCUA_Server* owner) : QObject(nullptr)
{
    const QString display = owner ? owner->DisplayName() : QString();
    // The cut applies to the joined text: a controller name of 20 characters and the underscore
    // leave 11 of the 32 for the display name. Without an owner the name ends in the underscore.
    m_appName = (CAppGlobalFunc::GetMainControlName() + QLatin1Char('_') + display).left(kAppNameLength);
    findDefaultServerCert();
}

COPCUASecurityData::~COPCUASecurityData() = default;

void COPCUASecurityData::findDefaultServerCert()
{
    const QString folder = vp::paths::opcuaCertDir();
    if (!QDir().mkpath(folder))
        return;
    QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    // Oldest first, with equal times ordered by file name, so the choice does not depend on how
    // the folder happens to be listed.
    std::stable_sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime ta = a.lastModified();
        const QDateTime tb = b.lastModified();
        return ta != tb ? ta < tb : a.fileName() < b.fileName();
    });
    for (const QFileInfo& entry : entries) {
        if (entry.suffix().compare(QLatin1String("der"), Qt::CaseInsensitive) != 0)
            continue;
        CTlsHelper helper;
        // A certificate counts only if it can be read and its key file exists; otherwise the
        // search goes on to the next older-to-newer candidate.
        if (!helper.ReadCertInfo(entry.filePath()) || !QFileInfo::exists(CTlsHelper::keyPathOf(entry.filePath())))
            continue;
        const CertInfo info = helper.GetCertInfo();
        // The store's answer decides only whether load has something to take out later. The
        // certificate becomes the server's in either case, even without a station.
        if (CertContainer* store = stationStore(); store && store->AddCert(info))
            m_addedCert = info.subjectName;
        m_serverCertName = info.subjectName;
        return;
    }
}

int COPCUASecurityData::save(QDataStream& s)
{
    s << m_serverCertName;
    // kStreamOrder begins 0, 2, 3, 1, so the fourth byte written is flag 1. load walks the same
    // table; changing it would shuffle the flags of existing projects.
    for (int index : kStreamOrder)
        s << qint8(m_securityFlags[index]);
    s << qint32(m_trustedClientCerts.size());
    for (const QString& name : m_trustedClientCerts)
        s << name;
    s << quint32(m_users.size());
    // The map key is not written, because load derives it again from the typed name.
    for (const OpcuaUserEntry& user : m_users)
        s << user.name << user.salt << user.digest;
    s << qint32(m_userNames.size());
    for (const QString& name : m_userNames)
        s << name;
    s << m_appName;
    return 0;
}

// The answer is 0 on an early exit too, so it does not tell whether the whole block was read.
int COPCUASecurityData::load(QDataStream& s)
{
    if (!m_addedCert.isEmpty()) {
        if (CertContainer* store = stationStore())
            store->DelCert(m_addedCert);
        m_addedCert.clear();
    }
    const int version = CAppGlobalFunc::GetSerilizeVersion();
    s >> m_serverCertName;
    for (int index : kStreamOrder) {
        qint8 value = 0;
        s >> value;
        m_securityFlags[index] = quint8(value);
    }
    QStringList trusted;
    if (version >= vp::StreamGate::OpcUaTrustedList) {
        if (!readList(s, trusted))
            return 0;
    } else {
        QMap<QString, QString> map;
        if (!readTextMap(s, map))
            return 0;
        // The older map's values are dropped; its keys become the list, in ascending order.
        trusted = map.keys();
    }
    m_trustedClientCerts.clear();
    for (const QString& name : trusted)
        if (!m_trustedClientCerts.contains(name))
            m_trustedClientCerts << name;

    m_users.clear();
    if (version >= vp::StreamGate::OpcUaUsersSalted) {
        qint32 n = 0;
        if (!vp::readCount(s, n, 12))
            return 0;
        for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
            OpcuaUserEntry user;
            s >> user.name >> user.salt >> user.digest;
            // An entry cut off by the end of the stream is not inserted.
            if (s.status() == QDataStream::Ok)
                m_users.insert(user.name.toUpper(), user);
        }
    } else {
        // The older form carried the passwords themselves: each becomes a
        // salt and a digest at once and is dropped.
        QMap<QString, QString> pairs;
        if (!readTextMap(s, pairs))
            return 0;
        // The pairs come in order of the typed names, where capitals sort first. If both "BOB" and
        // "Bob" are present, they share the key BOB and the later "Bob" remains.
        for (auto it = pairs.begin(); it != pairs.end(); ++it) {
            const QString salt = drawSalt();
            // Without a salt the user is left out instead of being kept with no digest; the
            // password text is wiped either way.
            if (!salt.isEmpty())
                m_users.insert(it.key().toUpper(), OpcuaUserEntry{it.key(), salt, digestOf(salt, it.value())});
            wipe(it.value());
        }
    }
    QStringList names;
    if (version >= vp::StreamGate::OpcUaTrustedList && !readList(s, names))
        return 0;
    m_userNames.clear();
    for (const QString& name : names) {
        const auto user = m_users.constFind(name.toUpper());
        // A listed name stays only if a user carries exactly that spelling: "BOB" is dropped when
        // the user is "Bob". Repeats are dropped as well.
        if (user != m_users.cend() && user->name == name && !m_userNames.contains(name))
            m_userNames << name;
    }
    s >> m_appName;
    return 0;
}

// The three getters cut the flag array into 6, 3 and 3 bytes, together kFlagCount. Each returns a
// copy, so later flag changes do not reach it.
QByteArray COPCUASecurityData::getPolicyBytes() const
{
    return QByteArray(reinterpret_cast<const char*>(m_securityFlags), 6);
}

QByteArray COPCUASecurityData::getAuthBytes() const
{
    return QByteArray(reinterpret_cast<const char*>(m_securityFlags) + 6, 3);
}

QByteArray COPCUASecurityData::getLogBytes() const
{
    return QByteArray(reinterpret_cast<const char*>(m_securityFlags) + 9, 3);
}

// The mask is first reduced to the bits the policy has, so mask 3 on PolicyNone acts as 1. For the
// others, a byte of 1 with mask 2 switched on becomes 3, and switching mask 1 off then leaves 2.
void COPCUASecurityData::setPolicyBit(int index, quint8 mask, bool on)
{
    if (index == PolicyNone)
        mask &= 1;
    else if (index >= PolicyBasic256Sha256 && index <= PolicyAes256Sha256RsaPss)
        mask &= 3;
    else
        return;
    if (on)
        m_securityFlags[index] |= mask;
    else
        m_securityFlags[index] &= quint8(~mask);
}

bool COPCUASecurityData::setVisitorAuth(bool on)
{
    const quint8 value = on ? 1 : 0;
    // Compared with the exact byte: a loaded value of 2 already counts as on, yet switching on
    // stores 1 and reports a change.
    const bool changed = m_securityFlags[VisitorAuth] != value;
    m_securityFlags[VisitorAuth] = value;
    return changed;
}

bool COPCUASecurityData::setUserAuth(bool on)
{
    const quint8 value = on ? 1 : 0;
    const bool changed = m_securityFlags[UserAuth] != value;
    m_securityFlags[UserAuth] = value;
    return changed;
}

void COPCUASecurityData::addTrustedClientCert(const QString& name)
{
    if (!m_trustedClientCerts.contains(name))
        m_trustedClientCerts << name;
}

void COPCUASecurityData::removeTrustedClientCert(const QString& name)
{
    // Removing one is enough, since load and addTrustedClientCert keep the names unique.
    m_trustedClientCerts.removeOne(name);
}

void COPCUASecurityData::addUser(const QString& name, const QString& password)
{
    const QString salt = drawSalt();
    if (salt.isEmpty())
        return;
    // insert overwrites whatever the key holds, so a caller that must not replace a user asks
    // hasUser first.
    m_users.insert(name.toUpper(), OpcuaUserEntry{name, salt, digestOf(salt, password)});
    if (!m_userNames.contains(name))
        m_userNames << name;
}

void COPCUASecurityData::setUserPassword(const QString& name, const QString& password)
{
    const auto it = m_users.find(name.toUpper());
    if (it == m_users.end())
        return;
    const QString salt = drawSalt();
    if (salt.isEmpty())
        return;
    // Only salt and digest change; the typed name and the display list stay as they are.
    it->salt = salt;
    it->digest = digestOf(salt, password);
}

bool COPCUASecurityData::passwordMatches(const QString& name, const QString& password) const
{
    const auto it = m_users.constFind(name.toUpper());
    // The stored salt is used again, since a new one would give another digest for the same
    // password. The user name ignores case, the password does not.
    return it != m_users.cend() && digestOf(it->salt, password) == it->digest;
}

void COPCUASecurityData::renameUser(const QString& oldName, const QString& newName)
{
    if (oldName == newName || newName.isEmpty())
        return;
    const auto it = m_users.constFind(oldName.toUpper());
    if (it == m_users.cend())
        return;
    // Copied before the removal below, which would leave the iterator pointing at a deleted entry.
    OpcuaUserEntry user = *it;
    user.name = newName;
    // A change of case only, such as "bob" to "Bob", keeps the key BOB, so the insert simply
    // overwrites the entry.
    if (oldName.toUpper() != newName.toUpper())
        m_users.remove(oldName.toUpper());
    m_users.insert(newName.toUpper(), user);
    const int at = m_userNames.indexOf(oldName);
    if (at >= 0)
        m_userNames[at] = newName;
}

void COPCUASecurityData::removeUser(const QString& name)
{
    m_users.remove(name.toUpper());
    m_userNames.removeAll(name);
}

// Stored digests depend on the salt coming first and on the Latin-1 bytes; changing either would
// make existing passwords stop matching.
QString COPCUASecurityData::digestOf(const QString& salt, const QString& password)
{
    QByteArray bytes = (salt + password).toLatin1();
    const QString digest = CoreFunc::Sha256Hex(bytes);
    bytes.fill('\0');
    return digest;
}

void COPCUASecurityData::setSaltSource(SaltSource source)
{
    g_saltSource = source;
}

QString COPCUASecurityData::drawSalt()
{
    return g_saltSource ? g_saltSource() : CoreFunc::RandomSalt32();
}
