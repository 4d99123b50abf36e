#pragma once
// Certificates of the OPC UA server. A certificate is described by a
// CertInfo; ffd() makes a new RSA key and the self-signed certificate and
// writes the certificate as DER to filePath and the key as PEM beside it (the
// same path with "pem" in place of its last three characters, file mode
// 0600). ReadCertInfo reads the facts of a DER certificate back. ParseP12
// turns a PKCS#12 bundle into that pair of files, ExportP12 a pair into a
// bundle. Reentrant: every object keeps its own state.
//
// Private keys and passwords are never logged; the buffers that held them
// are cleared once used. A file that does not read whole as what it should
// be is refused: false, nothing written.

#include <QList>
#include <QMetaType>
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

Q_DECLARE_METATYPE(CertInfo)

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

    // Opens the bundle with the password and writes its certificate as DER
    // at derPath and, when the bundle holds one, its private key as PEM
    // beside it (keyPathOf, mode 0600). Bundles protected with the older
    // algorithms (RC2, 3DES) open through OpenSSL's legacy provider. False,
    // nothing written, for a bundle that does not open (wrong password,
    // malformed, no certificate) or a file that cannot be written.
    static bool ParseP12(const QString& p12, const QString& derPath, const QString& password);
    // Writes a bundle of the DER certificate at derPath and its key file
    // (keyPathOf), or of the certificate bytes (DER) and the key bytes (PEM
    // or DER): certificate and key encrypted with AES-256-CBC under a key
    // derived by PBKDF2 (HMAC-SHA256), a SHA-256 MAC, the certificate's
    // common name as friendly name. An existing bundle file is replaced only
    // by a complete new one. False, nothing written, without a password, for
    // a certificate or key that does not read, a key that does not belong to
    // the certificate, or a file that cannot be written.
    static bool ExportP12(const QString& derPath, const QString& p12, const QString& password);
    static bool ExportP12(const uchar* cert, int certLen, const uchar* key, int keyLen, const QString& p12,
                          const QString& password);

private:
    CertInfo m_info;
};
