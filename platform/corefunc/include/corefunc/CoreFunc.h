#pragma once
// Core functions shared by the whole workbench: identifier and keyword tests,
// the POU password digest, IEC literal tests, number and byte-order helpers,
// ids, checksums and salts.
//
// Every `const char*` text is NUL-terminated GBK (see base/Local8.h). All
// functions are reentrant.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace CoreFunc {

// IEC identifier: [A-Za-z_][A-Za-z0-9_]* and not a keyword (IsIECKeyWords).
bool IsValidSymbol(const char* text);

// --- password digest --------------------------------------------------------
// A read-write password is only ever kept as this 16-byte digest. The empty
// password gives 16 zero bytes ("no password"); any other the first 16 bytes
// of PBKDF2-HMAC-SHA256(password bytes, "VP-POU-1", 20000 rounds). The salt is
// fixed because the stored field has no room for one; the iteration count
// makes guessing slow.
constexpr int kPasswordDigestSize = 16;
void GetPassword128(const char* bytes, int len, unsigned char out[16]);
// True when the digest of text (up to its NUL) equals digest; len16 must be 16.
bool checkPasswdWithEncrypt128(const char* text, const unsigned char* digest, int len16);
// True when digest is that of the empty password (16 zero bytes).
bool isEncrypt128FromEmptyPasswd(const unsigned char* digest, int len16);

// --- keywords ---------------------------------------------------------------
// Conversion functions: "TRUNC" and X_TO_Y for two different elementary type
// names (BOOL ... STRING), any letter case. len = the text's length; a
// negative len means up to the NUL.
bool IsConvertFunKeyWord(const char* name, int len);
bool IsConvertFunKeyWord(const QString& name);
// Same test; resultType = Y in upper case ("DINT" for TRUNC), empty when false.
bool IsConvertFunKeyWordAndType(const char* name, QString& resultType);

// Any word of the four keyword tables, or TRUE / FALSE, any letter case.
// lenChars = the text's length in characters (negative: up to the NUL).
bool IsIECKeyWords(const char* text, int lenChars);
bool IsTypeKeyWord(const char* text);
bool IsOPKeyWord(const char* text);
bool IsBaseKeyWord(const char* text);
bool IsOtherKeyWord(const char* text);

// --- time and date literals -------------------------------------------------
// The whole literal, prefix included (see corefunc/IecLiterals.h). True and
// the 32-bit value when it is such a literal and its value fits; otherwise
// false and value 0.
bool IsTime(const char* text, quint32& value);
bool IsDate(const char* text, quint32& value);
bool IsTOD(const char* text, quint32& value);
bool IsDT(const char* text, quint32& value);

// Digits in base 2, 8, 10 or 16 (either letter case), '_' ignored. Overflow
// sets errno to ERANGE and gives the largest value; any other character, an
// empty text or another base sets errno to EINVAL and gives 0. errno is left
// alone on success.
quint64 GetDecimalValue(const char* text, int base);

// --- byte order, ids, files, checksums ----------------------------------------
quint16 TransEndian16(quint16 v);
qint16 TransEndian16Signed(qint16 v);
quint32 TransEndian32(quint32 v);

QString GetUuid();  // a new random UUID without braces
quint32 CreateCRC32Checksum(const unsigned char* data, quint32 len);  // zlib CRC-32; 0 for len 0
QString FormatFileName(const QString& path);  // '\' to '/', then cleaned

QString Sha256Hex(const QByteArray& data);  // 64 lower-case hex digits
// 32 characters of [A-Za-z0-9] from the system's cryptographic random source;
// empty when that source fails.
QString RandomSalt32();

}  // namespace CoreFunc
