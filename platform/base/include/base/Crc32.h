#pragma once
// CRC-32 (IEEE 802.3, zlib's) of byte data. A seed continues an earlier sum:
// crc32(b, crc32(a)) == crc32(a + b).

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>

namespace vp {

quint32 crc32(const QByteArray& data, quint32 seed = 0);
quint32 crc32(const void* data, std::size_t size, quint32 seed = 0);

}  // namespace vp
