#include "plcvm/isa/ByteIo.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace plc::isa {

void ByteWriter::u16(uint16_t v)
{
    buf_.push_back(static_cast<uint8_t>(v));
    buf_.push_back(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::u32(uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        buf_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::u64(uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        buf_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::bytes(const void* p, size_t n)
{
    const auto* b = static_cast<const uint8_t*>(p);
    buf_.insert(buf_.end(), b, b + n);
}

void ByteWriter::cstr(const std::string& s)
{
    bytes(s.data(), s.size());
    u8(0);
}

void ByteWriter::fixedStr(const std::string& s, size_t n)
{
    if (n == 0)
        return;
    size_t k = std::min(s.size(), n - 1);
    bytes(s.data(), k);
    zeros(n - k);
}

void ByteWriter::alignTo(size_t a)
{
    while (buf_.size() % a)
        buf_.push_back(0);
}

void ByteWriter::patchU16(size_t off, uint16_t v)
{
    if (off + 2 <= buf_.size())
        putU16(buf_.data() + off, v);
}

void ByteWriter::patchU32(size_t off, uint32_t v)
{
    if (off + 4 <= buf_.size())
        putU32(buf_.data() + off, v);
}

bool ByteReader::take(size_t n)
{
    if (!ok_ || n > n_ - pos_) {
        ok_ = false;
        return false;
    }
    return true;
}

uint8_t ByteReader::u8()
{
    if (!take(1))
        return 0;
    return p_[pos_++];
}

uint16_t ByteReader::u16()
{
    if (!take(2))
        return 0;
    uint16_t v = getU16(p_ + pos_);
    pos_ += 2;
    return v;
}

uint32_t ByteReader::u32()
{
    if (!take(4))
        return 0;
    uint32_t v = getU32(p_ + pos_);
    pos_ += 4;
    return v;
}

uint64_t ByteReader::u64()
{
    uint64_t lo = u32();
    uint64_t hi = u32();
    return ok_ ? lo | (hi << 32) : 0;
}

bool ByteReader::bytes(void* out, size_t n)
{
    if (!take(n))
        return false;
    if (n)
        std::memcpy(out, p_ + pos_, n);
    pos_ += n;
    return true;
}

Bytes ByteReader::bytes(size_t n)
{
    if (!take(n))
        return {};
    Bytes b(p_ + pos_, p_ + pos_ + n);
    pos_ += n;
    return b;
}

std::string ByteReader::cstr()
{
    if (!ok_)
        return {};
    const void* z = std::memchr(p_ + pos_, 0, n_ - pos_);
    if (!z) {
        ok_ = false;
        return {};
    }
    size_t len = static_cast<const uint8_t*>(z) - (p_ + pos_);
    std::string s(reinterpret_cast<const char*>(p_ + pos_), len);
    pos_ += len + 1;
    return s;
}

std::string ByteReader::fixedStr(size_t n)
{
    if (!take(n))
        return {};
    const auto* s = reinterpret_cast<const char*>(p_ + pos_);
    size_t len = 0;
    while (len < n && s[len])
        ++len;
    pos_ += n;
    return std::string(s, len);
}

void ByteReader::skip(size_t n)
{
    if (take(n))
        pos_ += n;
}

void ByteReader::seek(size_t pos)
{
    if (!ok_ || pos > n_)
        ok_ = false;
    else
        pos_ = pos;
}

uint16_t getU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t getU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void putU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void putU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t crc32(uint32_t crc, const uint8_t* p, size_t n)
{
    while (n > 0) {
        uInt chunk = static_cast<uInt>(std::min<size_t>(n, 1u << 30));
        crc = static_cast<uint32_t>(::crc32(crc, p, chunk));
        p += chunk;
        n -= chunk;
    }
    return crc;
}

} // namespace plc::isa
