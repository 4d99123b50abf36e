// Little-endian fields and the CRC of the virtual CPU's binary formats: the
// byte reader, writers and checksums that every Qt-free format shares
// (platform/ctlproto), under the names this library's code uses.
#pragma once

#include <ctlproto/ByteIo.h>
#include <ctlproto/Checksum.h>

namespace plc::isa {

using Bytes = ctlproto::Bytes;
using ByteReader = ctlproto::ByteReader;
using ByteWriter = ctlproto::ByteWriter;
using ctlproto::getU16;
using ctlproto::getU32;
using ctlproto::putU16;
using ctlproto::putU32;
using ctlproto::crc32;

} // namespace plc::isa
