// The checksums the runtime and its clients compute: zlib's CRC-32, the CRC
// that starts over 24 zero bytes (the check of the older TCP frames, the
// controller lock file and, with its own stored field counted as zero, the
// boot file), and the 8-bit sum of a serial block.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>

namespace ctlproto {

// zlib's CRC-32 (IEEE 802.3, reflected, preset and final complement),
// continuing from crc: crc32(crc32(0, a), b) == crc32(0, a + b).
inline uint32_t crc32(uint32_t crc, const void* data, size_t size)
{
    const auto* p = static_cast<const Bytef*>(data);
    if (!p)
        return crc;
    while (size > 0) {
        const uInt chunk = static_cast<uInt>(size < (size_t(1) << 30) ? size : (size_t(1) << 30));
        crc = static_cast<uint32_t>(::crc32(crc, p, chunk));
        p += chunk;
        size -= chunk;
    }
    return crc;
}

constexpr size_t kZeroSeedBytes = 24;

// The CRC of 24 zero bytes: where the zero-seeded checksums start.
inline uint32_t zeroSeed()
{
    static const uint8_t zeros[kZeroSeedBytes] = {};
    return crc32(0, zeros, sizeof zeros);
}

// CRC-32 over 24 zero bytes followed by the data.
inline uint32_t zeroSeededCrc32(const void* data, size_t size)
{
    return crc32(zeroSeed(), data, size);
}

// The boot-file checksum: zero-seeded CRC-32 over the whole file with its
// stored checksum field (bytes 20 to 23) counted as zero. Fed in chunks of
// any size; stored() gives the field as it was in the file.
class BootFileCrc {
public:
    static constexpr size_t kFieldOffset = 20;
    static constexpr size_t kFieldSize = 4;

    void update(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        while (size > 0) {
            if (pos_ >= kFieldOffset && pos_ < kFieldOffset + kFieldSize) {
                static const uint8_t zero = 0;
                field_[pos_ - kFieldOffset] = *p;
                ++fieldBytes_;
                crc_ = crc32(crc_, &zero, 1);
                ++p;
                --size;
                ++pos_;
                continue;
            }
            // As far as the field, or everything when the field is behind.
            size_t run = size;
            if (pos_ < kFieldOffset && kFieldOffset - pos_ < run)
                run = kFieldOffset - pos_;
            crc_ = crc32(crc_, p, run);
            p += run;
            size -= run;
            pos_ += run;
        }
    }
    uint32_t value() const { return crc_; }
    bool hasStored() const { return fieldBytes_ == kFieldSize; }
    uint32_t stored() const
    {
        return static_cast<uint32_t>(field_[0]) | (static_cast<uint32_t>(field_[1]) << 8) |
               (static_cast<uint32_t>(field_[2]) << 16) | (static_cast<uint32_t>(field_[3]) << 24);
    }

private:
    uint32_t crc_ = zeroSeed();
    size_t pos_ = 0;
    uint8_t field_[kFieldSize] = {};
    size_t fieldBytes_ = 0;
};

inline uint32_t bootFileCrc(const void* data, size_t size)
{
    BootFileCrc c;
    c.update(data, size);
    return c.value();
}

// Sum modulo 256 of every byte of a serial block but its checksum byte (6).
inline uint8_t serialBlockSum(const uint8_t* block, size_t size)
{
    unsigned sum = 0;
    for (size_t i = 0; i < size; ++i) {
        if (i != 6)
            sum += block[i];
    }
    return static_cast<uint8_t>(sum);
}

} // namespace ctlproto
