#include "TcpFrames.h"

#include "Wire.h"

#include <zlib.h>

namespace ctllink {

namespace wire {

quint32 frameCheck(const char* data, int len)
{
    static const Bytef zeros[24] = {};
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, zeros, sizeof zeros);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(len));
    return static_cast<quint32>(crc);
}

} // namespace wire

QByteArray buildTcpRequestFrame(int type, const QByteArray& payload)
{
    using namespace wire;
    QByteArray frame;
    const auto len = static_cast<quint32>(payload.size());
    switch (type) {
    case 0:
    case 2:
        frame.reserve(payload.size() + 12);
        putU16(frame, kRequestMarker);
        putU32(frame, len);
        putU16(frame, 1);
        frame.append(payload);
        putU32(frame, frameCheck(frame.constData(), frame.size()));
        break;
    case 1:
        putU16(frame, kRequestMarker);
        putU32(frame, len);
        frame.append(payload);
        break;
    case 4:
        frame.reserve(payload.size() + 12);
        putU16(frame, kRequestMarker);
        putU16(frame, 1);   // block number: one block per request
        putU32(frame, len);
        putU32(frame, 1);   // flags: last block
        frame.append(payload);
        break;
    default:
        break;
    }
    return frame;
}

TcpReplyHeader parseTcpReplyHeader(int type, const QByteArray& chunk)
{
    TcpReplyHeader h;
    wire::Reader r(chunk);
    int headerLength = 0;
    int lengthOffset = 0;
    switch (type) {
    case 0:
    case 2:
        headerLength = 8;
        lengthOffset = 2;
        break;
    case 1:
        headerLength = 6;
        lengthOffset = 2;
        break;
    case 4:
        headerLength = 12;
        lengthOffset = 4;
        break;
    default:
        h.verdict = TcpReplyHeader::Unsupported;
        return h;
    }
    if (!r.holds(0, headerLength) || r.u16(0) != kReplyMarker)
        return h;
    h.verdict = TcpReplyHeader::Valid;
    h.headerLength = headerLength;
    h.payloadLength = static_cast<qint32>(r.u32(lengthOffset));
    return h;
}

bool tcpReplyCheckMatches(const QByteArray& frame)
{
    if (frame.size() < 4)
        return false;
    wire::Reader r(frame);
    return wire::frameCheck(frame.constData(), frame.size() - 4) == r.u32(frame.size() - 4);
}

} // namespace ctllink
