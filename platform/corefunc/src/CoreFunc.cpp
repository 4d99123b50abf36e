#include <corefunc/CoreFunc.h>

#include <corefunc/IecLiterals.h>
#include <corefunc/Keywords.h>

#include <base/Crc32.h>
#include <base/FileNoCase.h>

#include <QCryptographicHash>
#include <QDir>
#include <QUuid>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace CoreFunc {

namespace {

constexpr char kPasswordSalt[] = "VP-POU-1";
constexpr int kPasswordRounds = 20000;

bool isIdentStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isIdentChar(char c)
{
    return isIdentStart(c) || (c >= '0' && c <= '9');
}

// The digest, or false when the key derivation itself failed.
bool derivePasswordDigest(const char* bytes, int len, unsigned char out[kPasswordDigestSize])
{
    std::memset(out, 0, kPasswordDigestSize);
    if (!bytes || len <= 0)
        return true;  // the empty password
    return PKCS5_PBKDF2_HMAC(bytes, len, reinterpret_cast<const unsigned char*>(kPasswordSalt),
                             static_cast<int>(sizeof kPasswordSalt - 1), kPasswordRounds, EVP_sha256(),
                             kPasswordDigestSize, out) == 1;
}

// The upper-cased name when it is a conversion keyword, else an empty text.
QByteArray conversionTarget(const char* name, int len)
{
    if (!name)
        return QByteArray();
    const std::size_t n = len < 0 ? std::strlen(name) : ::strnlen(name, static_cast<std::size_t>(len));
    const QByteArray upper = QByteArray(name, static_cast<int>(n)).toUpper();
    if (upper == "TRUNC")
        return QByteArrayLiteral("DINT");
    const int cut = upper.indexOf("_TO_");
    if (cut <= 0)
        return QByteArray();
    const QByteArray from = upper.left(cut);
    const QByteArray to = upper.mid(cut + 4);
    if (from == to)
        return QByteArray();
    const vp::keywords::Table types = vp::keywords::conversionTypeNames();
    bool fromOk = false;
    bool toOk = false;
    for (int i = 0; i < types.count; ++i) {
        fromOk = fromOk || from == types.words[i];
        toOk = toOk || to == types.words[i];
    }
    return fromOk && toOk ? to : QByteArray();
}

bool literal(vp::iec::LiteralType type, const char* text, quint32& value)
{
    std::uint32_t v = 0;
    const bool ok = vp::iec::parseLiteral(type, text, v) == vp::iec::LiteralStatus::Ok;
    value = ok ? v : 0;
    return ok;
}

bool isKind(const char* text, vp::keywords::Kind kind)
{
    return text && vp::keywords::classify(text) == kind;
}

}  // namespace

bool IsValidSymbol(const char* text)
{
    if (!text || !isIdentStart(text[0]))
        return false;
    for (const char* p = text + 1; *p; ++p) {
        if (!isIdentChar(*p))
            return false;
    }
    return !IsIECKeyWords(text, -1);
}

void GetPassword128(const char* bytes, int len, unsigned char out[16])
{
    if (!out)
        return;
    if (!derivePasswordDigest(bytes, len, out)) {
        // Never leave the zero digest behind: it would read as "no password".
        std::memset(out, 0xFF, kPasswordDigestSize);
        qWarning("password digest could not be computed");
    }
}

bool checkPasswdWithEncrypt128(const char* text, const unsigned char* digest, int len16)
{
    if (!digest || len16 != kPasswordDigestSize)
        return false;
    unsigned char mine[kPasswordDigestSize];
    const int len = text ? static_cast<int>(std::strlen(text)) : 0;
    if (!derivePasswordDigest(text, len, mine))
        return false;
    const bool same = CRYPTO_memcmp(mine, digest, kPasswordDigestSize) == 0;
    OPENSSL_cleanse(mine, sizeof mine);
    return same;
}

bool isEncrypt128FromEmptyPasswd(const unsigned char* digest, int len16)
{
    if (!digest || len16 != kPasswordDigestSize)
        return false;
    for (int i = 0; i < kPasswordDigestSize; ++i) {
        if (digest[i] != 0)
            return false;
    }
    return true;
}

bool IsConvertFunKeyWord(const char* name, int len)
{
    return !conversionTarget(name, len).isEmpty();
}

bool IsConvertFunKeyWord(const QString& name)
{
    const QByteArray bytes = name.toLatin1();
    return IsConvertFunKeyWord(bytes.constData(), bytes.size());
}

bool IsConvertFunKeyWordAndType(const char* name, QString& resultType)
{
    resultType = QString::fromLatin1(conversionTarget(name, -1));
    return !resultType.isEmpty();
}

bool IsIECKeyWords(const char* text, int lenChars)
{
    if (!text)
        return false;
    if (vp::keywords::classify(text, lenChars) != vp::keywords::Kind::None)
        return true;
    const std::size_t n =
        lenChars < 0 ? std::strlen(text) : ::strnlen(text, static_cast<std::size_t>(lenChars));
    const QByteArray word = QByteArray(text, static_cast<int>(n)).toUpper();
    return word == "TRUE" || word == "FALSE";
}

bool IsTypeKeyWord(const char* text)
{
    return isKind(text, vp::keywords::Kind::Type);
}

bool IsOPKeyWord(const char* text)
{
    return isKind(text, vp::keywords::Kind::Operator);
}

bool IsBaseKeyWord(const char* text)
{
    return isKind(text, vp::keywords::Kind::Base);
}

bool IsOtherKeyWord(const char* text)
{
    return isKind(text, vp::keywords::Kind::Other);
}

bool IsTime(const char* text, quint32& value)
{
    return literal(vp::iec::LiteralType::Time, text, value);
}

bool IsDate(const char* text, quint32& value)
{
    return literal(vp::iec::LiteralType::Date, text, value);
}

bool IsTOD(const char* text, quint32& value)
{
    return literal(vp::iec::LiteralType::TimeOfDay, text, value);
}

bool IsDT(const char* text, quint32& value)
{
    return literal(vp::iec::LiteralType::DateAndTime, text, value);
}

quint64 GetDecimalValue(const char* text, int base)
{
    if (!text || (base != 2 && base != 8 && base != 10 && base != 16)) {
        errno = EINVAL;
        return 0;
    }
    constexpr quint64 kMax = std::numeric_limits<quint64>::max();
    quint64 value = 0;
    bool anyDigit = false;
    bool overflow = false;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c == '_')
            continue;
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit < 0 || digit >= base) {
            errno = EINVAL;
            return 0;
        }
        anyDigit = true;
        const quint64 b = static_cast<quint64>(base);
        const quint64 d = static_cast<quint64>(digit);
        if (value > (kMax - d) / b)
            overflow = true;
        else
            value = value * b + d;
    }
    if (!anyDigit) {
        errno = EINVAL;
        return 0;
    }
    if (overflow) {
        errno = ERANGE;
        return kMax;
    }
    return value;
}

quint16 TransEndian16(quint16 v)
{
    return static_cast<quint16>((v >> 8) | (v << 8));
}

qint16 TransEndian16Signed(qint16 v)
{
    return static_cast<qint16>(TransEndian16(static_cast<quint16>(v)));
}

quint32 TransEndian32(quint32 v)
{
    return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

QString GetUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

quint32 CreateCRC32Checksum(const unsigned char* data, quint32 len)
{
    if (!data || len == 0)
        return 0;
    return vp::crc32(data, len);
}

QString FormatFileName(const QString& path)
{
    return QDir::cleanPath(vp::normalizePath(path));
}

QString Sha256Hex(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QString RandomSalt32()
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr int kAlphabetSize = sizeof kAlphabet - 1;          // 62
    constexpr int kLimit = 256 - 256 % kAlphabetSize;            // 248: no modulo bias below it
    QString salt;
    salt.reserve(32);
    unsigned char pool[64];
    while (salt.size() < 32) {
        if (RAND_bytes(pool, sizeof pool) != 1)
            return QString();
        for (unsigned char b : pool) {
            if (b < kLimit && salt.size() < 32)
                salt.append(QLatin1Char(kAlphabet[b % kAlphabetSize]));
        }
    }
    OPENSSL_cleanse(pool, sizeof pool);
    return salt;
}

}  // namespace CoreFunc
