// Little-endian readers and writers of protocol records. Every read checks
// the bytes that remain first, so that a short request can never make a
// service read behind what was received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class WireReader {
public:
    WireReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    size_t pos() const { return m_pos; }
    size_t remaining() const { return m_pos <= m_size ? m_size - m_pos : 0; }
    bool has(size_t n) const { return remaining() >= n; }
    const uint8_t* here() const { return m_data + m_pos; }

    bool seek(size_t pos)
    {
        if (pos > m_size)
            return false;
        m_pos = pos;
        return true;
    }
    bool skip(size_t n)
    {
        if (!has(n))
            return false;
        m_pos += n;
        return true;
    }
    bool u8(uint8_t& v) { return read(&v, 1); }
    bool u16(uint16_t& v)
    {
        uint8_t b[2];
        if (!read(b, 2))
            return false;
        v = static_cast<uint16_t>(b[0] | (b[1] << 8));
        return true;
    }
    bool u32(uint32_t& v)
    {
        uint8_t b[4];
        if (!read(b, 4))
            return false;
        v = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
            (static_cast<uint32_t>(b[3]) << 24);
        return true;
    }
    bool bytes(void* out, size_t n) { return read(out, n); }

private:
    bool read(void* out, size_t n)
    {
        if (!has(n))
            return false;
        std::memcpy(out, m_data + m_pos, n);
        m_pos += n;
        return true;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Writes into a buffer of fixed capacity; once a write does not fit the
// writer is marked failed and writes nothing more.
class WireWriter {
public:
    WireWriter(uint8_t* data, size_t capacity) : m_data(data), m_capacity(capacity) {}

    size_t size() const { return m_pos; }
    bool ok() const { return m_ok; }

    WireWriter& u8(uint8_t v) { return put(&v, 1); }
    WireWriter& u16(uint16_t v)
    {
        uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
        return put(b, 2);
    }
    WireWriter& u32(uint32_t v)
    {
        uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
        return put(b, 4);
    }
    WireWriter& bytes(const void* p, size_t n) { return put(p, n); }
    WireWriter& zeros(size_t n)
    {
        if (!fits(n))
            return *this;
        std::memset(m_data + m_pos, 0, n);
        m_pos += n;
        return *this;
    }
    // A text in a zero-padded field of n bytes (cut to n - 1 characters).
    WireWriter& text(const char* s, size_t n)
    {
        if (!fits(n))
            return *this;
        std::memset(m_data + m_pos, 0, n);
        size_t len = s ? std::strlen(s) : 0;
        if (len > n - 1)
            len = n - 1;
        if (len)
            std::memcpy(m_data + m_pos, s, len);
        m_pos += n;
        return *this;
    }

private:
    bool fits(size_t n)
    {
        if (!m_ok || m_capacity - m_pos < n) {
            m_ok = false;
            return false;
        }
        return true;
    }
    WireWriter& put(const void* p, size_t n)
    {
        if (fits(n)) {
            std::memcpy(m_data + m_pos, p, n);
            m_pos += n;
        }
        return *this;
    }

    uint8_t* m_data;
    size_t m_capacity;
    size_t m_pos = 0;
    bool m_ok = true;
};

inline uint16_t WireGetU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t WireGetU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline void WirePutU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void WirePutU32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
