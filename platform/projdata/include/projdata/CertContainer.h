#pragma once
// The station's certificate store: the certificates the project's OPC UA
// servers present and trust, by subject name, each with its stored content
// (the DER certificate's bytes and its private key's bytes, when it has a
// key). Saved in the project's CERT section: the description, the
// certificate bytes and the key file's path; the key bytes only for an entry
// marked to keep its key in the project. A loaded entry reads its key from
// that path again, so a project file carries no private key unless asked.

#include <tlshelper/TlsHelper.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

class QDataStream;

// The stored content of one certificate: the certificate file's bytes and
// the private key file's bytes (empty: no key).
struct FileContent {
    QByteArray cert;
    QByteArray key;

    // Reads the certificate at info.filePath and, when it exists, the key
    // beside it (CTlsHelper::keyPathOf); false, nothing changed, when the
    // certificate (or a key file that is there) cannot be read.
    bool initWithCertInfo(const CertInfo& info);
    bool operator!=(const FileContent& other) const { return cert != other.cert || key != other.key; }
    bool operator==(const FileContent& other) const { return !(*this != other); }
};

class CertContainer {
public:
    CertContainer() = default;
    CertContainer(const CertContainer&) = delete;
    CertContainer& operator=(const CertContainer&) = delete;

    // Adds a certificate with the content of its files; false (nothing
    // added) for an empty subject name, a name the store holds already
    // (exact), or a certificate file that does not read.
    bool AddCert(const CertInfo& info);
    // Removes the certificate of that subject name (exact); none: nothing.
    void DelCert(const QString& subject);
    // The description stored under the name; false when the name is unknown.
    bool LookUpCerInfo(const QString& name, CertInfo& info) const;
    // The stored content, or null (not owned; valid until the entry goes).
    FileContent* GetContent(const QString& name);
    FileContent* GetContent(const CertInfo& info) { return GetContent(info.subjectName); }

    QStringList names() const { return m_entries.keys(); }
    int count() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    void clear() { m_entries.clear(); }
    void swap(CertContainer& other) { m_entries.swap(other.m_entries); }

    // Whether the key bytes of the entry travel in the project file (off
    // for every entry unless set).
    bool keepsKeyInProject(const QString& name) const;
    void setKeepKeyInProject(const QString& name, bool keep);

    // The CERT section: qint32 count, then per entry (ascending names) the
    // description (qint32 signature, qint32 usage, subject, issuer, valid
    // from, valid to, file path, uuid, qint32 count and (qint32 type, text)
    // alternative names), the certificate bytes, the key file's path, the
    // keep flag and, only when it is set, the key bytes.
    void save(QDataStream& s) const;
    // Replaces the store with what the section holds; false (the store
    // unchanged, the stream marked corrupt) when it does not read whole.
    bool load(QDataStream& s);

private:
    struct Entry {
        CertInfo info;
        FileContent content;
        QString keyPath;
        bool keepKey = false;
    };
    QMap<QString, Entry> m_entries;
};
