#include <base/Crc32.h>

#include <zlib.h>

#include <limits>

namespace vp {

quint32 crc32(const void* data, std::size_t size, quint32 seed)
{
    uLong crc = seed;
    const auto* p = static_cast<const Bytef*>(data);
    if (!p)
        return seed;
    // zlib takes 32-bit lengths: feed larger buffers in pieces.
    constexpr std::size_t kChunk = std::numeric_limits<uInt>::max();
    while (size > 0) {
        const std::size_t n = size < kChunk ? size : kChunk;
        crc = ::crc32(crc, p, static_cast<uInt>(n));
        p += n;
        size -= n;
    }
    return static_cast<quint32>(crc);
}

quint32 crc32(const QByteArray& data, quint32 seed)
{
    return crc32(data.constData(), static_cast<std::size_t>(data.size()), seed);
}

}  // namespace vp
