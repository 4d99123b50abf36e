// Fixed-width fields of the binary formats the runtime and its clients
// exchange: little-endian by default, big-endian where a format says so.
//
// One reader and two writers serve every format without Qt: the reader never
// reads outside the bytes it was given (a field that is not there reads as 0,
// consumes nothing and makes ok() false for good, so a parser can read a
// whole record and test once); ByteWriter appends to its own vector,
// SpanWriter fills a buffer of fixed capacity and stops, failed, at the
// first field that does not fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ctlproto {

using Bytes = std::vector<uint8_t>;

// --- Raw memory (any alignment) ------------------------------------------------

inline uint64_t loadLe(const uint8_t* p, unsigned width)
{
    uint64_t v = 0;
    for (unsigned i = width; i-- > 0;)
        v = (v << 8) | p[i];
    return v;
}

inline uint64_t loadBe(const uint8_t* p, unsigned width)
{
    uint64_t v = 0;
    for (unsigned i = 0; i < width; ++i)
        v = (v << 8) | p[i];
    return v;
}

inline void storeLe(uint8_t* p, uint64_t v, unsigned width)
{
    for (unsigned i = 0; i < width; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline void storeBe(uint8_t* p, uint64_t v, unsigned width)
{
    for (unsigned i = 0; i < width; ++i)
        p[width - 1 - i] = static_cast<uint8_t>(v >> (8 * i));
}

inline uint16_t getU16(const uint8_t* p) { return static_cast<uint16_t>(loadLe(p, 2)); }
inline uint32_t getU32(const uint8_t* p) { return static_cast<uint32_t>(loadLe(p, 4)); }
inline uint64_t getU64(const uint8_t* p) { return loadLe(p, 8); }
inline void putU16(uint8_t* p, uint16_t v) { storeLe(p, v, 2); }
inline void putU32(uint8_t* p, uint32_t v) { storeLe(p, v, 4); }
inline void putU64(uint8_t* p, uint64_t v) { storeLe(p, v, 8); }

// --- Reader ----------------------------------------------------------------------

class ByteReader {
public:
    ByteReader(const void* data, size_t size) : p_(static_cast<const uint8_t*>(data)), n_(data ? size : 0) {}
    explicit ByteReader(const Bytes& b) : p_(b.data()), n_(b.size()) {}

    bool ok() const { return ok_; }
    void fail() { ok_ = false; }
    size_t pos() const { return pos_; }
    size_t size() const { return n_; }
    size_t remaining() const { return ok_ ? n_ - pos_ : 0; }
    bool has(size_t n) const { return ok_ && n <= n_ - pos_; }
    bool atEnd() const { return pos_ >= n_; }
    const uint8_t* here() const { return p_ + pos_; }

    // n readable bytes at the position, which moves past them; null (and the
    // reader failed) when fewer remain.
    const uint8_t* take(size_t n)
    {
        if (!has(n)) {
            ok_ = false;
            return nullptr;
        }
        const uint8_t* at = p_ + pos_;
        pos_ += n;
        return at;
    }
    bool skip(size_t n) { return take(n) != nullptr; }
    bool seek(size_t pos)
    {
        if (!ok_ || pos > n_) {
            ok_ = false;
            return false;
        }
        pos_ = pos;
        return true;
    }

    uint8_t u8() { return static_cast<uint8_t>(field(1, false)); }
    int8_t i8() { return static_cast<int8_t>(u8()); }
    uint16_t u16() { return static_cast<uint16_t>(field(2, false)); }
    int16_t i16() { return static_cast<int16_t>(u16()); }
    uint32_t u32() { return static_cast<uint32_t>(field(4, false)); }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    uint64_t u64() { return field(8, false); }
    int64_t i64() { return static_cast<int64_t>(u64()); }
    uint16_t u16be() { return static_cast<uint16_t>(field(2, true)); }
    uint32_t u32be() { return static_cast<uint32_t>(field(4, true)); }
    uint64_t u64be() { return field(8, true); }

    bool bytes(void* out, size_t n)
    {
        const uint8_t* at = take(n);
        if (at && n)
            std::memcpy(out, at, n);
        return at != nullptr;
    }
    Bytes bytes(size_t n)
    {
        const uint8_t* at = take(n);
        return at ? Bytes(at, at + n) : Bytes();
    }
    // NUL-terminated text; fails when no NUL follows inside the data.
    std::string cstr()
    {
        if (!ok_)
            return {};
        const void* z = std::memchr(p_ + pos_, 0, n_ - pos_);
        if (!z) {
            ok_ = false;
            return {};
        }
        const size_t len = static_cast<size_t>(static_cast<const uint8_t*>(z) - (p_ + pos_));
        std::string s(reinterpret_cast<const char*>(p_ + pos_), len);
        pos_ += len + 1;
        return s;
    }
    // A fixed field of n bytes, the text up to its first NUL.
    std::string fixedStr(size_t n)
    {
        const uint8_t* at = take(n);
        if (!at)
            return {};
        const void* z = std::memchr(at, 0, n);
        const size_t len = z ? static_cast<size_t>(static_cast<const uint8_t*>(z) - at) : n;
        return std::string(reinterpret_cast<const char*>(at), len);
    }

    // Fields at a given offset, the position unchanged; a field outside the
    // data reads as 0 and fails the reader like any other read.
    bool holds(size_t offset, size_t count) const { return offset <= n_ && count <= n_ - offset; }
    uint8_t u8At(size_t offset) { return static_cast<uint8_t>(fieldAt(offset, 1)); }
    uint16_t u16At(size_t offset) { return static_cast<uint16_t>(fieldAt(offset, 2)); }
    uint32_t u32At(size_t offset) { return static_cast<uint32_t>(fieldAt(offset, 4)); }
    // Copies count bytes to out; fills out with zeros when they are not all there.
    bool copyAt(size_t offset, size_t count, void* out)
    {
        if (!holds(offset, count)) {
            ok_ = false;
            if (count)
                std::memset(out, 0, count);
            return false;
        }
        if (count)
            std::memcpy(out, p_ + offset, count);
        return true;
    }

private:
    uint64_t field(unsigned width, bool bigEndian)
    {
        const uint8_t* at = take(width);
        return at ? (bigEndian ? loadBe(at, width) : loadLe(at, width)) : 0;
    }
    uint64_t fieldAt(size_t offset, unsigned width)
    {
        if (!holds(offset, width)) {
            ok_ = false;
            return 0;
        }
        return loadLe(p_ + offset, width);
    }

    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// --- Writers -----------------------------------------------------------------------

// The fields of both writers; Derived supplies put(data, n).
template <class Derived>
class FieldWriter {
public:
    Derived& u8(uint8_t v) { return put(&v, 1); }
    Derived& i8(int8_t v) { return u8(static_cast<uint8_t>(v)); }
    Derived& u16(uint16_t v) { return le(v, 2); }
    Derived& i16(int16_t v) { return u16(static_cast<uint16_t>(v)); }
    Derived& u32(uint32_t v) { return le(v, 4); }
    Derived& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    Derived& u64(uint64_t v) { return le(v, 8); }
    Derived& i64(int64_t v) { return u64(static_cast<uint64_t>(v)); }
    Derived& u16be(uint16_t v) { return be(v, 2); }
    Derived& u32be(uint32_t v) { return be(v, 4); }
    Derived& u64be(uint64_t v) { return be(v, 8); }
    Derived& bytes(const void* p, size_t n) { return n ? put(p, n) : self(); }
    Derived& bytes(const Bytes& b) { return bytes(b.data(), b.size()); }
    Derived& zeros(size_t n)
    {
        static const uint8_t none[64] = {};
        while (n > 0) {
            const size_t k = n < sizeof none ? n : sizeof none;
            put(none, k);
            n -= k;
        }
        return self();
    }
    // A NUL-terminated text.
    Derived& cstr(const std::string& s)
    {
        bytes(s.data(), s.size());
        return u8(0);
    }
    // A fixed field of n bytes: the text cut to n - 1 bytes, zero-filled.
    Derived& fixedStr(const char* s, size_t n)
    {
        if (n == 0)
            return self();
        size_t len = s ? std::strlen(s) : 0;
        if (len > n - 1)
            len = n - 1;
        bytes(s, len);
        return zeros(n - len);
    }
    Derived& fixedStr(const std::string& s, size_t n) { return fixedStr(s.c_str(), n); }

private:
    Derived& self() { return static_cast<Derived&>(*this); }
    Derived& put(const void* p, size_t n)
    {
        self().put(p, n);
        return self();
    }
    Derived& le(uint64_t v, unsigned width)
    {
        uint8_t raw[8];
        storeLe(raw, v, width);
        return put(raw, width);
    }
    Derived& be(uint64_t v, unsigned width)
    {
        uint8_t raw[8];
        storeBe(raw, v, width);
        return put(raw, width);
    }
};

// Appends to a vector of its own.
class ByteWriter : public FieldWriter<ByteWriter> {
public:
    void put(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        buf_.insert(buf_.end(), b, b + n);
    }
    ByteWriter& alignTo(size_t a)
    {
        while (a > 1 && buf_.size() % a)
            buf_.push_back(0);
        return *this;
    }
    // Overwrites a field written earlier; false (nothing written) outside the data.
    bool patchU8(size_t off, uint8_t v) { return patch(off, v, 1); }
    bool patchU16(size_t off, uint16_t v) { return patch(off, v, 2); }
    bool patchU32(size_t off, uint32_t v) { return patch(off, v, 4); }
    size_t size() const { return buf_.size(); }
    const Bytes& data() const { return buf_; }
    Bytes take() { return std::move(buf_); }

private:
    bool patch(size_t off, uint64_t v, unsigned width)
    {
        if (off > buf_.size() || width > buf_.size() - off)
            return false;
        storeLe(buf_.data() + off, v, width);
        return true;
    }
    Bytes buf_;
};

// Fills a buffer of fixed capacity; once a field does not fit the writer is
// failed and writes nothing more.
class SpanWriter : public FieldWriter<SpanWriter> {
public:
    SpanWriter(void* data, size_t capacity) : p_(static_cast<uint8_t*>(data)), cap_(data ? capacity : 0) {}
    void put(const void* p, size_t n)
    {
        if (!ok_ || n > cap_ - pos_) {
            ok_ = false;
            return;
        }
        std::memcpy(p_ + pos_, p, n);
        pos_ += n;
    }
    bool ok() const { return ok_; }
    size_t size() const { return pos_; }
    size_t room() const { return ok_ ? cap_ - pos_ : 0; }

private:
    uint8_t* p_;
    size_t cap_;
    size_t pos_ = 0;
    bool ok_ = true;
};

} // namespace ctlproto
