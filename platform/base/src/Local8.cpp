/*
 * Converts between QString and encoded bytes, chiefly GBK, for whole texts and for fixed-width
 * char fields. codecFor hands out shared codecs, and the local8 functions try a plain ASCII path
 * before they use one. Length limits count encoded bytes, and cuts fall between characters, which
 * toField depends on to avoid leaving half a character in a field.
 */
#include <base/Local8.h>

#include <QTextCodec>

#include <cstdlib>
#include <cstring>

namespace vp {

namespace {

QTextCodec* requireCodec(const char* name)
{
    QTextCodec* codec = QTextCodec::codecForName(name);
    if (!codec) {
        // Without the codec every local text would be garbled silently;
        // better to stop at once with a clear reason.
        qFatal("text codec %s is not available", name);
    }
    return codec;
}

// ASCII is the same in GBK: such texts (nearly every identifier, keyword
// and number the parsers see) are converted without the codec, whose every
// call opens a converter.
bool isAscii(const QString& s)
{
    for (const QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

bool isAscii(const char* s, size_t len)
{
    for (size_t i = 0; i < len; ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    return true;
}

// Number of QChars that form the character starting at s[i].
int charUnits(const QString& s, int i)
{
    // A surrogate without its partner counts as one unit, so the caller's loop still moves
    // forward.
    if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
        return 2;
    return 1;
}

}  // namespace

QTextCodec* codecFor(TextEncoding encoding)
{
    // Looked up once, at the first call. All three are required then, so a missing codec stops the
    // program whichever encoding was asked for.
    static QTextCodec* const gbk = requireCodec("GBK");
    static QTextCodec* const latin1 = requireCodec("ISO-8859-1");
    static QTextCodec* const utf8 = requireCodec("UTF-8");
    switch (encoding) {
    case TextEncoding::Gbk:
        return gbk;
    case TextEncoding::Latin1:
        return latin1;
    case TextEncoding::Utf8:
        break;
    }
    return utf8;
}

QByteArray encodeText(const QString& s, TextEncoding encoding)
{
    return codecFor(encoding)->fromUnicode(s);
}

QString decodeText(const QByteArray& bytes, TextEncoding encoding)
{
    return codecFor(encoding)->toUnicode(bytes);
}

// Returns the longest run of leading characters that fits. In GBK "A中B" takes 1 + 2 + 1 bytes, so
// a limit of 2 gives "A": the second character would bring the total to 3.
QString truncateEncoded(const QString& s, int maxBytes, TextEncoding encoding)
{
    if (maxBytes <= 0)
        return QString();
    QTextCodec* codec = codecFor(encoding);
    if (codec->fromUnicode(s).size() <= maxBytes)
        return s;
    int used = 0;
    int i = 0;
    while (i < s.size()) {
        // A surrogate pair is measured as a whole, since its halves cannot be encoded separately.
        const int units = charUnits(s, i);
        const int bytes = codec->fromUnicode(s.constData() + i, units, nullptr).size();
        if (used + bytes > maxBytes)
            break;
        used += bytes;
        i += units;
    }
    return s.left(i);
}

namespace local8 {

QTextCodec* gbk()
{
    return codecFor(TextEncoding::Gbk);
}

QByteArray encode(const QString& s)
{
    if (isAscii(s))
        return s.toLatin1();
    return gbk()->fromUnicode(s);
}

QString decode(const QByteArray& b)
{
    if (isAscii(b.constData(), static_cast<size_t>(b.size())))
        return QString::fromLatin1(b.constData(), b.size());
    return gbk()->toUnicode(b);
}

QString decodeUtf8OrLocal(const QByteArray& b)
{
    QTextCodec::ConverterState state;
    const QString utf8 = codecFor(TextEncoding::Utf8)->toUnicode(b.constData(), b.size(), &state);
    // UTF-8 is accepted only if no byte is invalid and no sequence is cut off at the end;
    // otherwise the bytes are read as GBK. Bytes that are valid in both count as UTF-8.
    return state.invalidChars == 0 && state.remainingChars == 0 ? utf8 : decode(b);
}

bool canEncode(const QString& s)
{
    return isAscii(s) || gbk()->canEncode(s);
}

// A negative maxBytes means that s ends with a nul. Otherwise at most maxBytes bytes are looked
// at, and a field filled to the end without a nul is accepted.
QString decode(const char* s, int maxBytes)
{
    if (!s || maxBytes == 0)
        return QString();
    size_t len = 0;
    if (maxBytes < 0) {
        len = std::strlen(s);
    } else {
        const void* nul = std::memchr(s, '\0', static_cast<size_t>(maxBytes));
        len = nul ? static_cast<size_t>(static_cast<const char*>(nul) - s) : static_cast<size_t>(maxBytes);
    }
    if (isAscii(s, len))
        return QString::fromLatin1(s, static_cast<int>(len));
    return gbk()->toUnicode(s, static_cast<int>(len));
}

int byteLength(const QString& s)
{
    return isAscii(s) ? s.size() : encode(s).size();
}

QString truncateBytes(const QString& s, int maxBytes)
{
    return truncateEncoded(s, maxBytes, TextEncoding::Gbk);
}

// One byte of the width is kept for the closing nul. With a width of 8, four two-byte characters
// are cut to three: 6 bytes of text followed by 2 zeros.
void toField(char* dst, int width, const QString& s)
{
    if (!dst || width <= 0)
        return;
    const QByteArray bytes = encode(truncateBytes(s, width - 1));
    // Clearing the full width first ends the text with a nul and leaves nothing of the field's
    // former content behind it.
    std::memset(dst, 0, static_cast<size_t>(width));
    std::memcpy(dst, bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString fromField(const char* src, int width)
{
    if (!src || width <= 0)
        return QString();
    return decode(src, width);
}

// toLatin1 alone would silently replace characters above 0xFF, so they are rejected first. An
// empty input also gives an empty array; ok, which may be null, tells the two cases apart.
QByteArray latin1Strict(const QString& s, bool* ok)
{
    for (const QChar c : s) {
        if (c.unicode() > 0xFF) {
            if (ok)
                *ok = false;
            return QByteArray();
        }
    }
    if (ok)
        *ok = true;
    return s.toLatin1();
}

}  // namespace local8
}  // namespace vp
