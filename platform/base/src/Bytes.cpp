#include <base/Bytes.h>

#include <cstring>

namespace vp {

namespace {

template <typename T>
void appendLe(QByteArray& out, T v, int width)
{
    for (int i = 0; i < width; ++i)
        out.append(static_cast<char>((static_cast<quint64>(v) >> (8 * i)) & 0xFF));
}

template <typename T>
void appendBe(QByteArray& out, T v, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.append(static_cast<char>((static_cast<quint64>(v) >> (8 * i)) & 0xFF));
}

quint64 loadLe(const uchar* p, int width)
{
    quint64 v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

quint64 loadBe(const uchar* p, int width)
{
    quint64 v = 0;
    for (int i = 0; i < width; ++i)
        v = (v << 8) | p[i];
    return v;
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
    const int room = nulTerminated ? width - 1 : width;
    const QByteArray encoded = encodeText(truncateEncoded(s, room, encoding), encoding);
    m_data.append(encoded);
    return zeros(width - encoded.size());
}

bool ByteWriter::patchLe(int offset, quint64 v, int width)
{
    if (offset < 0 || offset > m_data.size() - width)
        return false;
    for (int i = 0; i < width; ++i)
        m_data[offset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return true;
}

const uchar* ByteReader::take(int count)
{
    if (!m_ok || count < 0 || count > remaining()) {
        m_ok = false;
        return nullptr;
    }
    const uchar* p = reinterpret_cast<const uchar*>(m_data.constData()) + m_pos;
    m_pos += count;
    return p;
}

bool ByteReader::seek(int offset)
{
    if (!m_ok || offset < 0 || offset > m_data.size()) {
        m_ok = false;
        return false;
    }
    m_pos = offset;
    return true;
}

bool ByteReader::skip(int count)
{
    return take(count) != nullptr;
}

quint8 ByteReader::u8()
{
    const uchar* p = take(1);
    return p ? *p : 0;
}

quint16 ByteReader::u16le()
{
    const uchar* p = take(2);
    return p ? static_cast<quint16>(loadLe(p, 2)) : 0;
}

quint32 ByteReader::u32le()
{
    const uchar* p = take(4);
    return p ? static_cast<quint32>(loadLe(p, 4)) : 0;
}

quint64 ByteReader::u64le()
{
    const uchar* p = take(8);
    return p ? loadLe(p, 8) : 0;
}

quint16 ByteReader::u16be()
{
    const uchar* p = take(2);
    return p ? static_cast<quint16>(loadBe(p, 2)) : 0;
}

quint32 ByteReader::u32be()
{
    const uchar* p = take(4);
    return p ? static_cast<quint32>(loadBe(p, 4)) : 0;
}

quint64 ByteReader::u64be()
{
    const uchar* p = take(8);
    return p ? loadBe(p, 8) : 0;
}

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
    return p ? QByteArray(reinterpret_cast<const char*>(p), count) : QByteArray();
}

QString ByteReader::fixedText(int width, TextEncoding encoding)
{
    const uchar* p = take(width);
    if (!p)
        return QString();
    const char* text = reinterpret_cast<const char*>(p);
    const void* nul = std::memchr(text, '\0', static_cast<size_t>(width));
    const int len = nul ? static_cast<int>(static_cast<const char*>(nul) - text) : width;
    return decodeText(QByteArray(text, len), encoding);
}

}  // namespace vp
