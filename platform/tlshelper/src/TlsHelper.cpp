/*
 * Makes, reads and converts X.509 certificates and their private keys through OpenSSL 3. Bytes
 * come in through a size-limited read, are decoded into owning pointers and checked, and leave as
 * a DER and PEM pair or as a password-protected bundle. A failing step returns early, and the
 * local owning types then free the OpenSSL objects, wipe secret bytes and empty the error queue.
 * Output is encoded in full before a target file is touched. Only the held CertInfo lives on
 * between calls; the static conversions do not use it.
 */
#include <tlshelper/TlsHelper.h>

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Without an AM/PM part, "hh" counts hours from 00 to 23.
const char* const CTlsHelper::kDateFormat = "yyyy/MM/dd hh:mm:ss";

// Defined here rather than in the class, which gives the virtual table one home.
CertInfo::~CertInfo() = default;

namespace {

// Turns an OpenSSL free function into a deleter type. The function is a template argument, so the
// deleter holds no data, and unique_ptr does not call it for a null pointer.
template <typename T, void (*F)(T*)>
struct Deleter {
    void operator()(T* p) const { F(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using BnPtr = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;
using NamesPtr = std::unique_ptr<GENERAL_NAMES, Deleter<GENERAL_NAMES, GENERAL_NAMES_free>>;
using P12Ptr = std::unique_ptr<PKCS12, Deleter<PKCS12, PKCS12_free>>;
using LibCtxPtr = std::unique_ptr<OSSL_LIB_CTX, Deleter<OSSL_LIB_CTX, OSSL_LIB_CTX_free>>;

// Certificates and bundles are small; a larger file is no such thing.
constexpr qint64 kMaxFileSize = 1 << 20;

// Bytes that held a key or a password: cleared when they go.
struct Secret {
    // Keep this array unshared: data() in the destructor detaches a shared QByteArray, and the
    // wipe would then reach only the new copy.
    QByteArray bytes;
    Secret() = default;
    explicit Secret(QByteArray b) : bytes(std::move(b)) {}
    // Not copyable, so the bytes keep a single owner that wipes them.
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    ~Secret()
    {
        if (!bytes.isEmpty())
            OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    }
    const char* data() const { return bytes.constData(); }
    int size() const { return bytes.size(); }
};

// A password as the PKCS#12 functions take it (UTF-8).
void takePassword(const QString& password, Secret& out)
{
    // Even an empty password gives a valid pointer to a terminating zero, as constData() does not
    // return null.
    out.bytes = password.toUtf8();
}

// OpenSSL's error queue holds nothing for the next caller.
struct ClearErrors {
    // Declared as the first local of a public method, it is destroyed last and so also drops
    // errors raised while the other locals are freed.
    ~ClearErrors() { ERR_clear_error(); }
};

bool readBounded(const QString& path, QByteArray& out)
{
    QFile file(path);
    // Refuses a file early by its reported size, before anything is read into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize)
        return false;
    // One byte more than allowed is requested, so a file that grew, or whose reported size was too
    // small, is still noticed: 1048576 bytes pass, 1048577 do not.
    out = file.read(kMaxFileSize + 1);
    return file.error() == QFileDevice::NoError && out.size() <= kMaxFileSize;
}

// Passwords are given, never asked for on a terminal.
int noPasswordPrompt(char*, int, int, void*)
{
    // A negative length tells OpenSSL that no password is available, so an encrypted PEM key fails
    // to load. With a null callback OpenSSL would use its own terminal prompt.
    return -1;
}

CertPtr certificateFromDer(const uchar* bytes, int length)
{
    if (!bytes || length <= 0)
        return nullptr;
    // d2i_X509 moves p past what it decoded, so it gets a copy of the pointer and the start stays
    // known for the length check.
    const unsigned char* p = bytes;
    CertPtr cert(d2i_X509(nullptr, &p, length));
    // A certificate followed by anything else is no DER certificate file.
    if (cert && p != bytes + length)
        cert.reset();
    return cert;
}

// Tries PEM first and then DER, and answers null when neither reads. The failed PEM attempt leaves
// entries in the error queue, which the caller's ClearErrors removes.
KeyPtr keyFromBytes(const uchar* bytes, int length)
{
    if (!bytes || length <= 0)
        return nullptr;
    // The BIO reads the caller's bytes in place without copying them, so they must stay valid
    // while it lives.
    BioPtr bio(BIO_new_mem_buf(bytes, length));
    KeyPtr key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, noPasswordPrompt, nullptr) : nullptr);
    if (!key) {
        const unsigned char* p = bytes;
        key.reset(d2i_AutoPrivateKey(nullptr, &p, length));
    }
    return key;
}

bool parseDate(const QString& text, QDateTime& out)
{
    // The text carries no zone and is taken as local time. An impossible date such as "2030/02/30
    // 00:00:00" gives an invalid value and false.
    out = QDateTime::fromString(text.trimmed(), QString::fromLatin1(CTlsHelper::kDateFormat));
    return out.isValid();
}

bool setTime(ASN1_TIME* field, const QDateTime& when)
{
    // Seconds since the epoch are in UTC, so the local time is converted here; readTime does the
    // reverse. OpenSSL picks the ASN.1 form that fits the year.
    return ASN1_TIME_set(field, time_t(when.toSecsSinceEpoch())) != nullptr;
}

QString readTime(const ASN1_TIME* field)
{
    struct tm t = {};
    // A time that does not read gives an empty string, not an error for the whole certificate.
    if (!field || ASN1_TIME_to_tm(field, &t) != 1)
        return QString();
    // struct tm counts years from 1900 and months from 0, so tm_year 130 with tm_mon 0 is January
    // 2030.
    const QDateTime utc(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(t.tm_hour, t.tm_min, t.tm_sec),
                        Qt::UTC);
    return utc.toLocalTime().toString(QString::fromLatin1(CTlsHelper::kDateFormat));
}

QString commonName(const X509_NAME* name)
{
    // -1 starts the search before the first entry, so the first common name is used if there are
    // several.
    const int index = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
    if (index < 0)
        return QString();
    const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
    unsigned char* utf8 = nullptr;
    const int len = ASN1_STRING_to_UTF8(&utf8, data);
    if (len < 0)
        return QString();
    // The length is passed on, so the text does not depend on a terminating zero. OpenSSL
    // allocated the buffer, and it has to be freed with OPENSSL_free after the copy.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(utf8), len);
    OPENSSL_free(utf8);
    return text;
}

bool addExtension(X509* cert, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is given as both issuer and subject because it signs itself. The key
    // identifier extensions take their values from it, so its public key must already be set.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    ExtPtr ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    // X509_add_ext stores a copy, so ext still has to be freed here.
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

// The alternative names as a GENERAL_NAMES; an entry that does not read
// (an IP that is no address) is left out.
bool addSubjectAltNames(X509* cert, const QList<SANInfo>& list)
{
    // An empty list adds no extension at all.
    if (list.isEmpty())
        return true;
    NamesPtr names(sk_GENERAL_NAME_new_null());
    for (const SANInfo& san : list) {
        GENERAL_NAME* name = GENERAL_NAME_new();
        if (san.type == 3) {
            ASN1_OCTET_STRING* octets = a2i_IPADDRESS(san.value.trimmed().toLatin1().constData());
            if (!octets) {
                GENERAL_NAME_free(name);
                continue;
            }
            // The set0 call hands octets over to name, so it must not be freed separately.
            GENERAL_NAME_set0_value(name, GEN_IPADD, octets);
        } else {
            const QByteArray value = san.value.toUtf8();
            ASN1_IA5STRING* text = ASN1_IA5STRING_new();
            ASN1_STRING_set(text, value.constData(), value.size());
            // A type other than 1, 2 or 3 ends up as a URI, not just 0. readSubjectAltNames maps
            // the kinds back to the same numbers.
            const int kind = san.type == 1 ? GEN_EMAIL : san.type == 2 ? GEN_DNS : GEN_URI;
            GENERAL_NAME_set0_value(name, kind, text);
        }
        // From here the stack owns name, and NamesPtr frees the entries together with the stack.
        sk_GENERAL_NAME_push(names.get(), name);
    }
    return X509_add1_ext_i2d(cert, NID_subject_alt_name, names.get(), 0, X509V3_ADD_DEFAULT) == 1;
}

QList<SANInfo> readSubjectAltNames(X509* cert)
{
    QList<SANInfo> list;
    // Null when the extension is absent, does not decode or occurs more than once; each of these
    // reads as an empty list.
    NamesPtr names(static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr)));
    if (!names)
        return list;
    for (int i = 0; i < sk_GENERAL_NAME_num(names.get()); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names.get(), i);
        int type = 0;
        // Points into name and is not freed here. It is used as a string only for the kinds tested
        // below; others, such as directory names, are skipped.
        ASN1_STRING* value = static_cast<ASN1_STRING*>(GENERAL_NAME_get0_value(name, &type));
        SANInfo san;
        if (type == GEN_IPADD) {
            san.type = 3;
            const unsigned char* d = ASN1_STRING_get0_data(value);
            // An address that is neither 4 nor 16 octets long is still listed, with an empty
            // value.
            if (ASN1_STRING_length(value) == 4) {
                san.value = QStringLiteral("%1.%2.%3.%4").arg(d[0]).arg(d[1]).arg(d[2]).arg(d[3]);
            } else if (ASN1_STRING_length(value) == 16) {
                QStringList groups;
                for (int k = 0; k < 16; k += 2)
                    groups << QString::number(d[k] << 8 | d[k + 1], 16);
                san.value = groups.join(QLatin1Char(':'));
            }
        } else if (type == GEN_URI || type == GEN_EMAIL || type == GEN_DNS) {
            san.type = type == GEN_URI ? 0 : type == GEN_EMAIL ? 1 : 2;
            san.value = QString::fromUtf8(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)),
                                          ASN1_STRING_length(value));
        } else {
            continue;
        }
        list.append(san);
    }
    return list;
}

// Writes a file whole. A key file is made with owner-only rights before a
// byte of the key goes in.
bool writeFile(const QString& path, const QByteArray& bytes, bool secret)
{
    QFile file(path);
#ifdef Q_OS_UNIX
    if (secret) {
        const QByteArray native = QFile::encodeName(path);
        // The mode given here counts only when the file is created; an existing one is emptied but
        // keeps its old rights, which is why fchmod follows before the first write.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        if (::fchmod(fd, 0600) != 0 || !file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return false;
        }
    } else if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
#else
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (secret)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
    // flush() brings out errors of the buffered write, such as a full disk, that would go
    // unnoticed if the data left only when the file closes.
    return file.write(bytes) == bytes.size() && file.flush();
}

// The DER bytes of a certificate.
QByteArray derOf(X509* cert)
{
    unsigned char* der = nullptr;
    // With a null output pointer i2d_X509 allocates the buffer itself; it is copied and then
    // released with OPENSSL_free.
    const int length = i2d_X509(cert, &der);
    if (length <= 0)
        return QByteArray();
    const QByteArray bytes(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    return bytes;
}

// The PEM text (PKCS#8, unencrypted) of a private key, in out.
bool pemOf(EVP_PKEY* key, Secret& out)
{
    BioPtr bio(BIO_new(BIO_s_secmem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return false;
    char* pem = nullptr;
    // pem points into the BIO's own memory, so the text is copied before bio is destroyed.
    const long length = BIO_get_mem_data(bio.get(), &pem);
    if (length <= 0)
        return false;
    out.bytes = QByteArray(pem, int(length));
    return true;
}

// The certificate at derPath and, when given, its key beside it; on any
// failure neither file stays.
bool writePair(const QString& derPath, X509* cert, EVP_PKEY* key)
{
    // Both encodings are made before a file is opened, so a failure there leaves existing files as
    // they were.
    const QByteArray der = derOf(cert);
    Secret pem;
    if (der.isEmpty() || (key && !pemOf(key, pem)))
        return false;
    const QString keyPath = CTlsHelper::keyPathOf(derPath);
    // The key is written only after the certificate succeeded. If either write fails, both paths
    // are removed, even where files existed before.
    if (writeFile(derPath, der, false) && (!key || writeFile(keyPath, pem.bytes, true)))
        return true;
    QFile::remove(derPath);
    if (key)
        QFile::remove(keyPath);
    return false;
}

// A library context with the default and the legacy provider, for bundles
// protected with RC2 or 3DES.
struct LegacyContext {
    // Freed after the destructor body has run, so the providers are unloaded while their context
    // still exists.
    LibCtxPtr ctx;
    OSSL_PROVIDER* base = nullptr;
    OSSL_PROVIDER* legacy = nullptr;
    LegacyContext() : ctx(OSSL_LIB_CTX_new())
    {
        if (!ctx)
            return;
        // Loading a provider explicitly turns off the automatic default one, and the legacy
        // provider holds just the old algorithms, so both are loaded.
        base = OSSL_PROVIDER_load(ctx.get(), "default");
        legacy = OSSL_PROVIDER_load(ctx.get(), "legacy");
    }
    ~LegacyContext()
    {
        if (legacy)
            OSSL_PROVIDER_unload(legacy);
        if (base)
            OSSL_PROVIDER_unload(base);
    }
    bool usable() const { return ctx && base && legacy; }
};

// Makes the context the default one of this thread while it lives.
struct DefaultContextScope {
    OSSL_LIB_CTX* previous;
    // OSSL_LIB_CTX_set0_default answers the context it replaces, which the destructor puts back.
    // The setting applies to the calling thread only.
    explicit DefaultContextScope(OSSL_LIB_CTX* ctx) : previous(OSSL_LIB_CTX_set0_default(ctx)) {}
    ~DefaultContextScope() { OSSL_LIB_CTX_set0_default(previous); }
};

bool openBundle(const QByteArray& bytes, const Secret& password, CertPtr& cert, KeyPtr& key)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    P12Ptr bundle(d2i_PKCS12(nullptr, &p, bytes.size()));
    if (!bundle)
        return false;
    EVP_PKEY* k = nullptr;
    X509* c = nullptr;
    STACK_OF(X509)* chain = nullptr;
    // Checks the MAC and decrypts with the password, so a wrong password fails here.
    const int parsed = PKCS12_parse(bundle.get(), password.data(), &k, &c, &chain);
    // Further certificates in the bundle are not used, but the stack and its entries belong to the
    // caller and must be freed; a null stack is fine.
    sk_X509_pop_free(chain, X509_free);
    // Ownership is taken before the result is tested, so nothing leaks on either path.
    key.reset(k);
    cert.reset(c);
    return parsed == 1 && cert;
}

}  // namespace

QString CTlsHelper::keyPathOf(const QString& derPath)
{
    // "server.der" becomes "server.pem". ffd and ParseP12 require at least 4 characters, so
    // something remains in front of the replaced three.
    return derPath.left(derPath.size() - 3) + QStringLiteral("pem");
}

int CTlsHelper::ffd()
{
    const ClearErrors clear;
    QDateTime from, to;
    // The dates and the path are tested first, before time is spent on making an RSA key.
    if (!parseDate(m_info.validFrom, from) || !parseDate(m_info.validTo, to))
        return 1;
    if (m_info.filePath.size() < 4)
        return 2;
    KeyPtr key(EVP_RSA_gen(2048));
    CertPtr cert(X509_new());
    if (!key || !cert)
        return 3;
    // The version field counts from 0, so 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serialBytes[16];
    if (RAND_bytes(serialBytes, sizeof serialBytes) != 1)
        return 3;
    // Clearing the top bit, for example 0xE3 to 0x63, also keeps the encoded number within 16
    // octets, as no leading zero octet is needed.
    serialBytes[0] &= 0x7F;  // a positive number
    BnPtr serial(BN_bin2bn(serialBytes, sizeof serialBytes, nullptr));
    // Writes into the certificate's own serial field, so there is no separate integer to free.
    if (!serial || !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())))
        return 3;
    if (!setTime(X509_getm_notBefore(cert.get()), from) || !setTime(X509_getm_notAfter(cert.get()), to))
        return 1;
    // A pointer into the certificate: the entries added below change its subject directly.
    X509_NAME* name = X509_get_subject_name(cert.get());
    const QByteArray cn = m_info.subjectName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.constData()),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Vireoplan"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("CN"), -1, -1, 0);
    // Copies the finished name, so it has to come after the entries; equal subject and issuer mark
    // the certificate as self-signed.
    X509_set_issuer_name(cert.get(), name);
    // Needed before the extensions, because the subject key identifier is a hash of this public
    // key. The authority key identifier in turn refers to it and is therefore added after it.
    X509_set_pubkey(cert.get(), key.get());
    const bool extensionsOk =
        addExtension(cert.get(), NID_basic_constraints, "critical,CA:FALSE") &&
        addExtension(cert.get(), NID_key_usage,
                     "critical,digitalSignature,nonRepudiation,keyEncipherment,dataEncipherment") &&
        addExtension(cert.get(), NID_ext_key_usage, "serverAuth,clientAuth") &&
        addExtension(cert.get(), NID_subject_key_identifier, "hash") &&
        addExtension(cert.get(), NID_authority_key_identifier, "keyid:always") &&
        addSubjectAltNames(cert.get(), m_info.sanList);
    // Only 0 selects SHA-1; any other value signs with SHA-256.
    const EVP_MD* digest = m_info.signAlgorithm == 0 ? EVP_sha1() : EVP_sha256();
    // Signing comes last because the signature covers all the fields set above. X509_sign answers
    // the signature's size, or 0 on failure.
    if (!extensionsOk || X509_sign(cert.get(), key.get(), digest) <= 0)
        return 3;

    // Tested here so that an encoding failure answers 3; inside writePair it would be reported as
    // 4.
    if (derOf(cert.get()).isEmpty())
        return 3;
    if (!writePair(m_info.filePath, cert.get(), key.get()))
        return 4;
    // Updated only once both files are written, so a failed call leaves the held information
    // unchanged.
    m_info.issuerName = m_info.subjectName;
    return 0;
}

bool CTlsHelper::ReadCertInfo(const QString& derPath)
{
    // Read into a local first, so a refused file does not disturb m_info.
    CertInfo info;
    if (!ReadCertInfo(derPath, info))
        return false;
    m_info = info;
    return true;
}

// Fills out without touching the held information. When false is returned, out is unchanged, as it
// is first written after the certificate has decoded.
bool CTlsHelper::ReadCertInfo(const QString& derPath, CertInfo& out)
{
    const ClearErrors clear;
    QByteArray bytes;
    if (!readBounded(derPath, bytes))
        return false;
    CertPtr cert = certificateFromDer(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    if (!cert)
        return false;
    // Starts from defaults so that no earlier values remain. uuid is not read from the certificate
    // and stays empty.
    out = CertInfo();
    out.filePath = derPath;
    out.subjectName = commonName(X509_get_subject_name(cert.get()));
    out.issuerName = commonName(X509_get_issuer_name(cert.get()));
    out.validFrom = readTime(X509_get0_notBefore(cert.get()));
    out.validTo = readTime(X509_get0_notAfter(cert.get()));
    const int nid = X509_get_signature_nid(cert.get());
    // Anything but SHA-1 with RSA is reported as 1, including algorithms that ffd does not
    // produce.
    out.signAlgorithm = nid == NID_sha1WithRSAEncryption ? 0 : 1;
    out.sanList = readSubjectAltNames(cert.get());
    return true;
}

bool CTlsHelper::ParseP12(const QString& p12, const QString& derPath, const QString& password)
{
    const ClearErrors clear;
    QByteArray bytes;
    if (derPath.size() < 4 || !readBounded(p12, bytes) || bytes.isEmpty())
        return false;
    Secret pass;
    takePassword(password, pass);
    // Declared first, so that what was read through it goes before it.
    std::unique_ptr<LegacyContext> legacy;
    CertPtr cert;
    KeyPtr key;
    bool opened = openBundle(bytes, pass, cert, key);
    // A wrong password also comes this way and is tried a second time, since openBundle does not
    // tell the reasons apart.
    if (!opened) {
        // Older bundles (RC2-40 for the certificates, 3DES for the key) need
        // the algorithms OpenSSL 3 keeps in its legacy provider.
        legacy = std::make_unique<LegacyContext>();
        if (legacy->usable()) {
            // The decoding calls take no context argument and use the thread's default one, so it
            // is switched for just this attempt.
            const DefaultContextScope scope(legacy->ctx.get());
            opened = openBundle(bytes, pass, cert, key);
        }
    }
    if (!opened)
        return false;
    // A key that does not belong to the certificate is refused before a file is written.
    if (key && X509_check_private_key(cert.get(), key.get()) != 1)
        return false;
    return writePair(derPath, cert.get(), key.get());
}

bool CTlsHelper::ExportP12(const QString& derPath, const QString& p12, const QString& password)
{
    QByteArray cert;
    QByteArray keyBytes;
    if (!readBounded(derPath, cert) || !readBounded(keyPathOf(derPath), keyBytes))
        return false;
    // The key bytes are moved, not copied, so the buffer that was read is the one wiped on return.
    const Secret key(std::move(keyBytes));
    return ExportP12(reinterpret_cast<const uchar*>(cert.constData()), cert.size(),
                     reinterpret_cast<const uchar*>(key.data()), key.size(), p12, password);
}

bool CTlsHelper::ExportP12(const uchar* certBytes, int certLen, const uchar* keyBytes, int keyLen,
                           const QString& p12, const QString& password)
{
    const ClearErrors clear;
    // A bundle without a password would hand out the private key.
    if (password.isEmpty() || p12.isEmpty())
        return false;
    CertPtr cert = certificateFromDer(certBytes, certLen);
    KeyPtr key = keyFromBytes(keyBytes, keyLen);
    // Catches undecodable input and a key that belongs to another certificate before any
    // encryption is done.
    if (!cert || !key || X509_check_private_key(cert.get(), key.get()) != 1)
        return false;
    Secret pass;
    takePassword(password, pass);
    // Becomes the friendly name; a certificate without a common name gets none.
    const QByteArray name = commonName(X509_get_subject_name(cert.get())).toUtf8();
    // No MAC yet: it is set below with SHA-256.
    P12Ptr bundle(PKCS12_create_ex(pass.data(), name.isEmpty() ? nullptr : name.constData(), key.get(), cert.get(),
                                   nullptr, NID_aes_256_cbc, NID_aes_256_cbc, PKCS12_DEFAULT_ITER, -1, 0, nullptr,
                                   nullptr));
    // The -1 says that the password ends at its zero byte, and the null salt makes OpenSSL
    // generate a random one.
    if (!bundle || PKCS12_set_mac(bundle.get(), pass.data(), -1, nullptr, 0, PKCS12_DEFAULT_ITER, EVP_sha256()) != 1)
        return false;
    unsigned char* der = nullptr;
    const int length = i2d_PKCS12(bundle.get(), &der);
    if (length <= 0)
        return false;
    const QByteArray bytes(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    QSaveFile file(p12);
    // QSaveFile writes to a temporary file and puts it in place at commit(). After a short write
    // commit() is not reached, and an existing bundle stays as it was.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}
