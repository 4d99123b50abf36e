// TCP transport of the service protocol: the server task "tTCPSrv", one
// client task per connection (at most 20), the 12-byte block header,
// acknowledges, reply framing, and the keep-alive watchdog that ends the
// simulator when no request has come for a while.
#pragma once

#include <ctlproto/Protocol.h>

#include <cstdint>

struct CommChannel;

constexpr uint32_t DRV_TCP_MAX_CLIENTS = 20;
constexpr uint16_t DRV_TCP_REQUEST_ID = ctlproto::tcp::kRequestId;
constexpr uint16_t DRV_TCP_REPLY_ID = ctlproto::tcp::kReplyId;
constexpr uint16_t DRV_SERIAL_ID = ctlproto::serial::kDataId;
constexpr uint32_t DRV_TCP_BUFFER = ctlproto::tcp::kDefaultCapacity;
constexpr uint32_t DRV_TCP_IO_TIMEOUT = 10000;
constexpr uint32_t DRV_KEEPALIVE_DEFAULT = 180000;

bool DrvTcpStartServer(uint16_t usPort);
bool DrvTcpStopServer();

// The address the server listens on: "BINDADDRESS" of section "TCPSERVER"
// (dotted IPv4, "0.0.0.0" for every interface), else the loopback address;
// host byte order. A value that is no address is logged and not used.
uint32_t DrvTcpBindAddress();

// One block of a connection, in the order the client task takes the steps
// (the fuzz harness takes the same steps without a socket):
// 1. CommTakeHeader checks a received header and makes room for its
//    payload; false (logged) ends the connection. Before a login no block
//    may be larger than the capacities the connection started with.
// 2. The payload goes to the request buffer; CommTakeBlock records it.
// 3. CommDispatchBlock hands it to the dispatcher; true when it was the
//    message's last block and the reply waits in the reply buffer.
// 4. After the reply went out, CommMessageDone shrinks grown buffers.
bool CommTakeHeader(CommChannel* pChannel, const ctlproto::tcp::BlockHeader& header);
void CommTakeBlock(CommChannel* pChannel, const ctlproto::tcp::BlockHeader& header);
bool CommDispatchBlock(CommChannel* pChannel);
void CommMessageDone(CommChannel* pChannel);

// Receives until the count is reached, the peer closes, an error occurs or
// no byte came for ulTimeoutMs. With bWaitFirst the wait for the first byte
// has no limit (an idle connection waits for its next request).
uint32_t DrvSockRecv(int32_t lSocket, uint8_t* pBuffer, uint32_t ulCount, uint32_t ulTimeoutMs,
                     bool bWaitFirst = false);
uint32_t DrvSockSend(int32_t lSocket, const uint8_t* pBuffer, uint32_t ulCount, uint32_t ulTimeoutMs);
bool DrvSendAckn(int32_t lSocket, CommChannel* pChannel, uint32_t ulCode, uint16_t usBlock, uint32_t ulLength);

// Routes a message: selector 0 goes to the dispatcher, others to the
// handlers registered for the kind with CommRegisterHandler (SysCb.h; the
// kind is their channel number, the selector and application id their first
// two arguments); none answers: reply u16 50.
bool CommProcessMessage(uint32_t ulKind, uint32_t ulSelector, uint32_t ulApplId, CommChannel* pChannel);

// The keep-alive time in force: "KEEPALIVE" of section "TCPSERVER" in the
// runtime configuration (ms), 180000 when absent.
uint32_t DrvTcpKeepAliveMs();
// Marks activity for the keep-alive watchdog (every client task does so
// when it starts waiting for a header).
void DrvTcpTouchKeepAlive();
