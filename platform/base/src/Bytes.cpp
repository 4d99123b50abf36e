/*
 * Turns numbers and text into bytes of a stated width and order, and back. Writer methods append
 * to one growing array and return the writer, so calls chain; sizes known only later are patched
 * over placeholders. Reader methods pass through one bounded reader that holds the position and
 * the failure state, so a failed field shows in ok() at the end of a record.
 */
#include <base/Bytes.h>

#include <cstring>

namespace vp {

namespace {

// The width may be at most 8, the size of the scratch array. The value 0x0102 with width 2 is
// appended as 02 01.
void appendLe(QByteArray& out, quint64 v, int width)
{
    char raw[8];
    ctlproto::storeLe(reinterpret_cast<uint8_t*>(raw), v, static_cast<unsigned>(width));
    out.append(raw, width);
}

void appendBe(QByteArray& out, quint64 v, int width)
{
    char raw[8];
    ctlproto::storeBe(reinterpret_cast<uint8_t*>(raw), v, static_cast<unsigned>(width));
    out.append(raw, width);
}

}  // namespace

ByteWriter& ByteWriter::u8(quint8 v)
{
    m_data.append(static_cast<char>(v));
    return *this;
}

ByteWriter& ByteWriter::u16le(quint16 v)
{
    appendLe(m_data, v, 2);
    return *this;
}

ByteWriter& ByteWriter::u32le(quint32 v)
{
    appendLe(m_data, v, 4);
    return *this;
}

ByteWriter& ByteWriter::u64le(quint64 v)
{
    appendLe(m_data, v, 8);
    return *this;
}

ByteWriter& ByteWriter::u16be(quint16 v)
{
    appendBe(m_data, v, 2);
    return *this;
}

ByteWriter& ByteWriter::u32be(quint32 v)
{
    appendBe(m_data, v, 4);
    return *this;
}

ByteWriter& ByteWriter::u64be(quint64 v)
{
    appendBe(m_data, v, 8);
    return *this;
}

ByteWriter& ByteWriter::f32le(float v)
{
    quint32 bits = 0;
    // The bit pattern is copied, not converted: 1.0f becomes 0x3F800000 and is written as 00 00 80
    // 3F.
    std::memcpy(&bits, &v, sizeof bits);
    return u32le(bits);
}

ByteWriter& ByteWriter::f64le(double v)
{
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return u64le(bits);
}

ByteWriter& ByteWriter::bytes(const QByteArray& b)
{
    m_data.append(b);
    return *this;
}

ByteWriter& ByteWriter::bytes(const void* data, int count)
{
    if (data && count > 0)
        m_data.append(static_cast<const char*>(data), count);
    return *this;
}

ByteWriter& ByteWriter::zeros(int count)
{
    if (count > 0)
        m_data.append(count, '\0');
    return *this;
}

ByteWriter& ByteWriter::fixedText(const QString& s, int width, TextEncoding encoding, bool nulTerminated)
{
    if (width <= 0)
        return *this;
    // With width 4 and a terminator, room is 3: of two Chinese characters of two GBK bytes each
    // only the first fits, and two zeros fill the field.
    const int room = nulTerminated ? width - 1 : width;
    const QByteArray encoded = encodeText(truncateEncoded(s, room, encoding), encoding);
    m_data.append(encoded);
    return zeros(width - encoded.size());
}

bool ByteWriter::patchLe(int offset, quint64 v, int width)
{
    // Subtracting the width avoids overflow in offset + width. In a buffer shorter than the field
    // the right side is negative, so every offset is refused.
    if (offset < 0 || offset > m_data.size() - width)
        return false;
    ctlproto::storeLe(reinterpret_cast<uint8_t*>(m_data.data()) + offset, v, static_cast<unsigned>(width));
    return true;
}

const uchar* ByteReader::take(int count)
{
    // A negative count must be caught here, because the cast to size_t would turn it into a huge
    // one.
    if (count < 0) {
        m_r.fail();
        return nullptr;
    }
    return m_r.take(static_cast<size_t>(count));
}

bool ByteReader::seek(int offset)
{
    // The comma expression marks the reader failed and then yields false, as a negative offset
    // cannot be passed on as size_t.
    return offset >= 0 ? m_r.seek(static_cast<size_t>(offset)) : (m_r.fail(), false);
}

bool ByteReader::skip(int count)
{
    return take(count) != nullptr;
}

quint8 ByteReader::u8() { return m_r.u8(); }
quint16 ByteReader::u16le() { return m_r.u16(); }
quint32 ByteReader::u32le() { return m_r.u32(); }
quint64 ByteReader::u64le() { return m_r.u64(); }
quint16 ByteReader::u16be() { return m_r.u16be(); }
quint32 ByteReader::u32be() { return m_r.u32be(); }
quint64 ByteReader::u64be() { return m_r.u64be(); }

float ByteReader::f32le()
{
    const quint32 bits = u32le();
    float v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

double ByteReader::f64le()
{
    const quint64 bits = u64le();
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

QByteArray ByteReader::bytes(int count)
{
    const uchar* p = take(count);
    // The result is a copy of the bytes, so it stays valid after the reader is gone.
    return p ? QByteArray(reinterpret_cast<const char*>(p), count) : QByteArray();
}

QString ByteReader::fixedText(int width, TextEncoding encoding)
{
    const uchar* p = take(width);
    if (!p)
        return QString();
    const char* text = reinterpret_cast<const char*>(p);
    // The search is limited to width bytes, since a full field has no NUL. A field of width 8
    // holding ab and zeros gives "ab", yet the position moves by 8.
    const void* nul = std::memchr(text, '\0', static_cast<size_t>(width));
    const int len = nul ? static_cast<int>(static_cast<const char*>(nul) - text) : width;
    return decodeText(QByteArray(text, len), encoding);
}

}  // namespace vp
