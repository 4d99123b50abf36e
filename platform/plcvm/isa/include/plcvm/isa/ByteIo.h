// Little-endian field readers and writers for the binary formats.
// Every read is bounds-checked: a reader that runs past its end stays failed
// and returns zeros, so a parser checks ok() once per record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plc::isa {

using Bytes = std::vector<uint8_t>;

class ByteWriter {
public:
    void u8(uint8_t v) { buf_.push_back(v); }
    void u16(uint16_t v);
    void u32(uint32_t v);
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void u64(uint64_t v);
    void bytes(const void* p, size_t n);
    void bytes(const Bytes& b) { bytes(b.data(), b.size()); }
    void zeros(size_t n) { buf_.insert(buf_.end(), n, 0); }
    // NUL-terminated text.
    void cstr(const std::string& s);
    // Fixed-size field: the text cut to n - 1 bytes, NUL-filled.
    void fixedStr(const std::string& s, size_t n);
    void alignTo(size_t a);
    void patchU16(size_t off, uint16_t v);
    void patchU32(size_t off, uint32_t v);
    size_t size() const { return buf_.size(); }
    const Bytes& data() const { return buf_; }
    Bytes take() { return std::move(buf_); }

private:
    Bytes buf_;
};

class ByteReader {
public:
    ByteReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    explicit ByteReader(const Bytes& b) : p_(b.data()), n_(b.size()) {}

    uint8_t u8();
    uint16_t u16();
    int16_t i16() { return static_cast<int16_t>(u16()); }
    uint32_t u32();
    int32_t i32() { return static_cast<int32_t>(u32()); }
    uint64_t u64();
    bool bytes(void* out, size_t n);
    Bytes bytes(size_t n);
    // NUL-terminated text; fails when no NUL follows inside the data.
    std::string cstr();
    // Fixed field of n bytes, text up to its first NUL.
    std::string fixedStr(size_t n);
    void skip(size_t n);
    void seek(size_t pos);

    bool ok() const { return ok_; }
    void fail() { ok_ = false; }
    size_t pos() const { return pos_; }
    size_t size() const { return n_; }
    size_t remaining() const { return ok_ ? n_ - pos_ : 0; }
    bool has(size_t n) const { return ok_ && n <= n_ - pos_; }
    const uint8_t* here() const { return p_ + pos_; }

private:
    bool take(size_t n);
    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Plain little-endian helpers on raw memory (unaligned-safe).
uint16_t getU16(const uint8_t* p);
uint32_t getU32(const uint8_t* p);
void putU16(uint8_t* p, uint16_t v);
void putU32(uint8_t* p, uint32_t v);

// Standard CRC-32 (IEEE 802.3, as zlib), continuing from crc.
uint32_t crc32(uint32_t crc, const uint8_t* p, size_t n);

} // namespace plc::isa
