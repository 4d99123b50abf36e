#include "TcpFrames.h"

#include "Wire.h"

namespace ctllink {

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
    case 4: {
        // One block per request: block number 1, flags "last block".
        frame.resize(static_cast<int>(ctlproto::tcp::kHeaderSize));
        ctlproto::tcp::writeHeader(reinterpret_cast<uint8_t*>(frame.data()), ctlproto::tcp::requestHeader(len));
        frame.append(payload);
        break;
    }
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
        headerLength = static_cast<int>(ctlproto::tcp::kHeaderSize);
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
