#pragma once
// "Local 8-bit" texts of the system are GBK, whatever the host's locale is.
// Every byte text that crosses a library boundary, a fixed char array or a
// file format said to be in the local code page goes through this module, so
// that byte limits and round trips behave the same on every machine.
//
// Qt's own locale codec is left alone on purpose: Qt also encodes file names
// with it, and those must stay UTF-8 here.

#include <QByteArray>
#include <QString>

class QTextCodec;

namespace vp {

// The encodings our fixed-width fields and files may use.
enum class TextEncoding { Gbk, Latin1, Utf8 };

QTextCodec* codecFor(TextEncoding encoding);

// Encodes / decodes with the given encoding. Characters the encoding cannot
// hold become '?'.
QByteArray encodeText(const QString& s, TextEncoding encoding);
QString decodeText(const QByteArray& bytes, TextEncoding encoding);

// The longest prefix of s whose encoding fits into maxBytes, cut only between
// characters (a surrogate pair counts as one character).
QString truncateEncoded(const QString& s, int maxBytes, TextEncoding encoding);

namespace local8 {

QTextCodec* gbk();                                    // checked on first use; aborts when absent
QByteArray encode(const QString& s);                  // GBK bytes
QString decode(const QByteArray& b);                  // GBK -> QString
QString decode(const char* s, int maxBytes = -1);     // stops at NUL or after maxBytes; null gives ""
// Bytes that are valid UTF-8 as UTF-8, anything else as GBK: for files the
// system writes in GBK whose earlier versions were written in UTF-8.
QString decodeUtf8OrLocal(const QByteArray& b);
bool canEncode(const QString& s);                     // every character has a GBK form
int byteLength(const QString& s);                     // GBK byte count (the byte limits of the system)
QString truncateBytes(const QString& s, int maxBytes);  // never splits a character

// Writes s into a fixed char array: GBK, cut to width-1 bytes between
// characters, NUL-terminated, the rest zeroed. width <= 0 writes nothing.
void toField(char* dst, int width, const QString& s);
// Reads a fixed char array: up to the first NUL, never past width bytes.
QString fromField(const char* src, int width);

// Latin-1 bytes for the few wire formats whose receiver demands Latin-1.
// A character outside Latin-1 gives an empty result and *ok = false.
QByteArray latin1Strict(const QString& s, bool* ok);

}  // namespace local8
}  // namespace vp
