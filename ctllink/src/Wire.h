#pragma once
// Little-endian fields of requests and replies. Writers append to a byte
// array; the reader never reads outside the bytes it was given: a field that
// is not there reads as 0 and clears ok().

#include <QByteArray>
#include <QtEndian>

#include <cstring>

namespace ctllink::wire {

inline void putU8(QByteArray& b, quint8 v) { b.append(static_cast<char>(v)); }

inline void putU16(QByteArray& b, quint16 v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}

inline void putU32(QByteArray& b, quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}

inline void putZeros(QByteArray& b, int n)
{
    if (n > 0)
        b.append(QByteArray(n, '\0'));
}

class Reader
{
public:
    explicit Reader(const QByteArray& data) : m_data(data) {}

    bool holds(qint64 offset, qint64 count) const
    {
        return offset >= 0 && count >= 0 && offset + count <= m_data.size();
    }
    bool ok() const { return m_ok; }
    int size() const { return m_data.size(); }

    quint8 u8(qint64 off)
    {
        if (!check(off, 1))
            return 0;
        return static_cast<quint8>(m_data[static_cast<int>(off)]);
    }
    quint16 u16(qint64 off)
    {
        if (!check(off, 2))
            return 0;
        return qFromLittleEndian<quint16>(m_data.constData() + off);
    }
    quint32 u32(qint64 off)
    {
        if (!check(off, 4))
            return 0;
        return qFromLittleEndian<quint32>(m_data.constData() + off);
    }
    // Copies count bytes to dst; zero-fills dst when they are not all there.
    bool copy(qint64 off, int count, void* dst)
    {
        if (!check(off, count)) {
            std::memset(dst, 0, static_cast<size_t>(count));
            return false;
        }
        std::memcpy(dst, m_data.constData() + off, static_cast<size_t>(count));
        return true;
    }

private:
    bool check(qint64 off, qint64 count)
    {
        if (holds(off, count))
            return true;
        m_ok = false;
        return false;
    }

    const QByteArray m_data;  // shared, not copied: replies are often temporaries
    bool m_ok = true;
};

// The check of the type 0 and 2 frames: CRC-32 (zlib) over 24 zero bytes
// followed by the given bytes.
quint32 frameCheck(const char* data, int len);

} // namespace ctllink::wire
