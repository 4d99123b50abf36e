/*
 * Passes CRC-32 work on to ctlproto, which takes the seed first rather than last; the QByteArray
 * form goes through the pointer form.
 */
#include <base/Crc32.h>

#include <ctlproto/Checksum.h>

namespace vp {

quint32 crc32(const void* data, std::size_t size, quint32 seed)
{
    return ctlproto::crc32(seed, data, size);
}

quint32 crc32(const QByteArray& data, quint32 seed)
{
    return crc32(data.constData(), static_cast<std::size_t>(data.size()), seed);
}

}  // namespace vp
