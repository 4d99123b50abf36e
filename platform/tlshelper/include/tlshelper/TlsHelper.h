#pragma once
// Self-signed certificates for the OPC UA server. A certificate is described
// by a CertInfo; ffd() makes a new RSA key and the certificate and writes the
// certificate as DER to filePath and the key as PEM beside it (the same path
// with "pem" in place of its last three characters, file mode 0600).
// ReadCertInfo reads the facts of a DER certificate back. Reentrant: every
// object keeps its own state.

#include <QList>
#include <QString>

struct SANInfo {
    int type = 0;  // 0 URI, 1 e-mail, 2 DNS, 3 IP
    QString value;
};

struct CertInfo {
    virtual ~CertInfo();
    int signAlgorithm = 1;  // 0 sha1RSA, 1 sha256RSA
    int usage = 0;          // 0 OPC UA server
    QString subjectName;    // the common name
    QString issuerName;     // the issuer's common name (the subject for a self-signed one)
    QString validFrom;      // "yyyy/MM/dd hh:mm:ss", local time
    QString validTo;
    QString filePath;       // the DER file
    QString uuid;
    QList<SANInfo> sanList;
};

class CTlsHelper {
public:
    static const char* const kDateFormat;  // "yyyy/MM/dd hh:mm:ss"

    void SetCertInfo(const CertInfo& info) { m_info = info; }
    CertInfo GetCertInfo() const { return m_info; }
    // Makes the key and the certificate of the set information and writes
    // both files: 0 done; 1 a date that does not read, 2 no file path, 3 the
    // key or the certificate could not be made, 4 a file could not be
    // written.
    int ffd();
    // Reads a DER certificate; its facts become the held information (file
    // path, subject, issuer, dates, signature algorithm, alternative names).
    // False (the held information unchanged) when the file does not read as
    // a certificate.
    bool ReadCertInfo(const QString& derPath);
    bool ReadCertInfo(const QString& derPath, CertInfo& out);
    // The key file that belongs to a DER file: its path with "pem" in place
    // of the last three characters.
    static QString keyPathOf(const QString& derPath);

private:
    CertInfo m_info;
};
