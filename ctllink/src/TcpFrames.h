#pragma once
// Frames that wrap a service request and its reply on TCP, by controller type.

#include <ctlproto/Protocol.h>

#include <QByteArray>

namespace ctllink {

// Every controller type marks its frames like the type-4 blocks.
constexpr quint16 kRequestMarker = ctlproto::tcp::kRequestId;
constexpr quint16 kReplyMarker = ctlproto::tcp::kReplyId;

// The request frame for a payload; empty for types that send nothing (3, 5).
QByteArray buildTcpRequestFrame(int type, const QByteArray& payload);

struct TcpReplyHeader
{
    enum Verdict { Drop, Unsupported, Valid };
    Verdict verdict = Drop;
    int headerLength = 0;
    qint64 payloadLength = 0;  // for types 0 and 2 the 4-byte check included
};

// Reads the reply header at the start of a chunk. Drop: too short or not
// 0x5555; Unsupported: a type without reply frames.
TcpReplyHeader parseTcpReplyHeader(int type, const QByteArray& chunk);

// Types 0 and 2: the check that ends a complete reply (header + payload) is
// right.
bool tcpReplyCheckMatches(const QByteArray& frame);

} // namespace ctllink
