/*
 * Stores certificates for a project, each under its subject name with its description, the file
 * bytes and a private key. AddCert reads certificate and key from disk; after that the container
 * works from its own copy of the bytes. Saving always writes the certificate, but writes the key
 * only for entries whose keepKey flag is set. Loading takes the key from the project in that case
 * and otherwise tries to read it again from the stored key path.
 */
#include <projdata/CertContainer.h>

#include <projdata/ProjectStream.h>

#include <QDataStream>
#include <QFile>

namespace {

bool readFile(const QString& path, QByteArray& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    out = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// readInfo must mirror this order. The numbers are written as 32-bit values, and the count of
// alternative names precedes the names themselves.
void writeInfo(QDataStream& s, const CertInfo& info)
{
    s << qint32(info.signAlgorithm) << qint32(info.usage) << info.subjectName << info.issuerName << info.validFrom
      << info.validTo << info.filePath << info.uuid << qint32(info.sanList.size());
    for (const SANInfo& san : info.sanList)
        s << qint32(san.type) << san.value;
}

bool readInfo(QDataStream& s, CertInfo& info)
{
    qint32 sign = 0;
    qint32 usage = 0;
    s >> sign >> usage >> info.subjectName >> info.issuerName >> info.validFrom >> info.validTo >> info.filePath >>
        info.uuid;
    info.signAlgorithm = sign;
    info.usage = usage;
    qint32 n = 0;
    if (!vp::readCount(s, n, 8))
        return false;
    info.sanList.clear();
    for (qint32 i = 0; i < n; ++i) {
        SANInfo san;
        qint32 type = 0;
        s >> type >> san.value;
        san.type = type;
        info.sanList.append(san);
    }
    return s.status() == QDataStream::Ok;
}

}  // namespace

// A certificate without a key file is accepted and gets an empty key, but a key file that exists
// and cannot be read fails the call. Both files go into local buffers first, so a failure leaves
// the object as it was.
bool FileContent::initWithCertInfo(const CertInfo& info)
{
    QByteArray cert;
    if (info.filePath.isEmpty() || !readFile(info.filePath, cert))
        return false;
    QByteArray key;
    const QString keyPath = CTlsHelper::keyPathOf(info.filePath);
    if (QFile::exists(keyPath) && !readFile(keyPath, key))
        return false;
    this->cert = cert;
    this->key = key;
    return true;
}

bool CertContainer::AddCert(const CertInfo& info)
{
    // The subject name is the map key, so it may neither be empty nor already present. To replace
    // a certificate, delete the old entry first.
    if (info.subjectName.isEmpty() || m_entries.contains(info.subjectName))
        return false;
    Entry entry;
    if (!entry.content.initWithCertInfo(info))
        return false;
    entry.info = info;
    entry.keyPath = CTlsHelper::keyPathOf(info.filePath);
    m_entries.insert(info.subjectName, entry);
    return true;
}

void CertContainer::DelCert(const QString& subject)
{
    m_entries.remove(subject);
}

bool CertContainer::LookUpCerInfo(const QString& name, CertInfo& info) const
{
    const auto it = m_entries.constFind(name);
    if (it == m_entries.cend())
        return false;
    info = it->info;
    return true;
}

// Points into the map, so it must not be used after the entry is deleted or the container is
// loaded again. An unknown name gives null.
FileContent* CertContainer::GetContent(const QString& name)
{
    const auto it = m_entries.find(name);
    return it == m_entries.end() ? nullptr : &it->content;
}

bool CertContainer::keepsKeyInProject(const QString& name) const
{
    // For an unknown name value() returns a default Entry, so the answer is the flag's initial
    // value.
    return m_entries.value(name).keepKey;
}

void CertContainer::setKeepKeyInProject(const QString& name, bool keep)
{
    const auto it = m_entries.find(name);
    if (it != m_entries.end())
        it->keepKey = keep;
}

void CertContainer::save(QDataStream& s) const
{
    s << qint32(m_entries.size());
    for (const Entry& entry : m_entries) {
        writeInfo(s, entry.info);
        s << entry.content.cert << entry.keyPath << entry.keepKey;
        // The flag is written before the optional key, since load needs it to know whether key
        // bytes follow.
        if (entry.keepKey)
            s << entry.content.key;
    }
}

bool CertContainer::load(QDataStream& s)
{
    qint32 n = 0;
    if (!vp::readCount(s, n, 40))
        return false;
    // Entries are collected aside and swapped in at the end, so a failed load leaves the present
    // certificates in place.
    QMap<QString, Entry> entries;
    for (qint32 i = 0; i < n; ++i) {
        Entry entry;
        if (!readInfo(s, entry.info))
            return false;
        s >> entry.content.cert >> entry.keyPath >> entry.keepKey;
        if (entry.keepKey)
            s >> entry.content.key;
        else if (!entry.keyPath.isEmpty() && QFile::exists(entry.keyPath))
            readFile(entry.keyPath, entry.content.key);  // a key that cannot be read leaves none
        // A blank or repeated subject would break the map's key rule, so it is reported as corrupt
        // data although the stream itself read well.
        if (s.status() != QDataStream::Ok || entry.info.subjectName.isEmpty() ||
            entries.contains(entry.info.subjectName)) {
            if (s.status() == QDataStream::Ok)
                s.setStatus(QDataStream::ReadCorruptData);
            return false;
        }
        entries.insert(entry.info.subjectName, entry);
    }
    m_entries.swap(entries);
    return true;
}
