#pragma once
// Little-endian fields of requests and replies, written and read with the
// protocol layer's byte fields (platform/ctlproto). Writers append to a
// request under way; the reader never reads outside the reply it was given:
// a field that is not there reads as 0 and clears ok().

#include <ctlproto/ByteIo.h>
#include <ctlproto/Protocol.h>

#include <QByteArray>

namespace ctllink::wire {

// Fields appended to the end of a byte array.
class Appender : public ctlproto::FieldWriter<Appender>
{
public:
    explicit Appender(QByteArray& b) : m_b(b) {}
    void put(const void* p, size_t n) { m_b.append(static_cast<const char*>(p), static_cast<int>(n)); }

private:
    QByteArray& m_b;
};

inline void putU8(QByteArray& b, quint8 v) { Appender(b).u8(v); }
inline void putU16(QByteArray& b, quint16 v) { Appender(b).u16(v); }
inline void putU32(QByteArray& b, quint32 v) { Appender(b).u32(v); }
inline void putZeros(QByteArray& b, int n)
{
    if (n > 0)
        Appender(b).zeros(static_cast<size_t>(n));
}

// Fields of a reply by their offset. The reply is kept (shared, not copied:
// replies are often temporaries) for as long as the reader lives.
class Reader
{
public:
    explicit Reader(const QByteArray& data)
        : m_data(data), m_r(m_data.constData(), static_cast<size_t>(m_data.size()))
    {
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool holds(qint64 offset, qint64 count) const
    {
        return offset >= 0 && count >= 0 && m_r.holds(static_cast<size_t>(offset), static_cast<size_t>(count));
    }
    bool ok() const { return m_r.ok(); }
    int size() const { return m_data.size(); }

    quint8 u8(qint64 off) { return off < 0 ? fail() : m_r.u8At(static_cast<size_t>(off)); }
    quint16 u16(qint64 off) { return off < 0 ? fail() : m_r.u16At(static_cast<size_t>(off)); }
    quint32 u32(qint64 off) { return off < 0 ? fail() : m_r.u32At(static_cast<size_t>(off)); }
    // Copies count bytes to dst; zero-fills dst when they are not all there.
    bool copy(qint64 off, int count, void* dst)
    {
        if (off < 0 || count < 0) {
            fail();
            return false;
        }
        return m_r.copyAt(static_cast<size_t>(off), static_cast<size_t>(count), dst);
    }

private:
    quint8 fail()
    {
        m_r.fail();
        return 0;
    }

    const QByteArray m_data;
    ctlproto::ByteReader m_r;
};

// The check of the type 0 and 2 frames: CRC-32 (zlib) over 24 zero bytes
// followed by the given bytes.
inline quint32 frameCheck(const char* data, int len)
{
    return ctlproto::frameCheck(data, len > 0 ? static_cast<size_t>(len) : 0);
}

} // namespace ctllink::wire
