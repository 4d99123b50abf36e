/*
 * Accepts service connections, reads each request block whole, hands it to the dispatcher and
 * sends the reply back on the same socket. The accept loop claims a free slot in a fixed table,
 * gives it a channel and starts a task that owns the slot until the connection ends. Slots are
 * claimed and released under one semaphore, while atomic flags carry the stop request between
 * tasks. Stopping raises the flag first, then shuts the sockets down to wake blocked calls and
 * waits for the tasks to clean up. A watchdog task ends the whole process when the last activity
 * is too long ago.
 */
#include "DrvTcp.h"

#include "CommChannel.h"
#include "RtsClt.h"
#include "RtsCtrl.h"
#include "RtsLog.h"
#include "RtsModules.h"
#include "RtsSrv.h"
#include "SysCb.h"
#include "SysOs.h"
#include "SysSock.h"

#include <ctlproto/ByteIo.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One slot of the client table. The accept loop fills it, clientTask works on it and gives it back
// through releaseClient.
struct TcpClient {
    CommChannel* ch = nullptr;
    int32_t sock = -1;
    uint8_t headerRoom = 0;
    std::atomic<bool> running{false};
    // Marks the slot as claimed. It is tested and changed under the server semaphore, and
    // DrvTcpStopServer waits for it to clear in all slots.
    bool inUse = false;
    char peer[32] = {};
    uint16_t port = 0;
};

struct TcpServer {
    uint32_t sem = SYS_INVALID_HANDLE; // guards the client records and channel release
    TcpClient clients[DRV_TCP_MAX_CLIENTS];
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};
    // Holds the listening socket while somebody still has to close it, else -1. Whoever exchanges
    // it for -1 and gets a valid value does the closing, so the server task and DrvTcpStopServer
    // cannot both close it.
    std::atomic<int32_t> listenSock{-1};
    uint32_t serverTask = SYS_INVALID_HANDLE;
    uint32_t keepAliveTask = SYS_INVALID_HANDLE;
    uint16_t port = 0;
    uint16_t clientCounter = 0;
    std::string display;
};

TcpServer& server()
{
    // Allocated once and not deleted, so tasks still running while the process exits do not find a
    // destroyed object.
    static TcpServer* s = new TcpServer();
    return *s;
}

// Time of the last activity in milliseconds, written by the client tasks and read by the watchdog.
// The value 0 means that nothing has been recorded yet.
std::atomic<uint32_t> g_lastResponse{0};

int pollOne(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    for (;;) {
        int rc = ::poll(&p, 1, timeoutMs);
        // A signal that interrupts poll is not a failure. The wait starts again, so callers see a
        // ready socket, a timeout (0) or a real error.
        if (rc < 0 && errno == EINTR)
            continue;
        return rc;
    }
}

bool setOptions(int32_t sock)
{
    if (SysSockGetPlatform(sock) < 0) {
        RtsLogMessage("**** ERROR: SetSocketOption failed ****\n");
        return false;
    }
    SysSockLinger linger{0, 0};
    SysSockSetOption(sock, SYS_SOL_SOCKET, SYS_SO_LINGER, &linger, sizeof linger);
    int32_t on = 1;
    SysSockSetOption(sock, SYS_SOL_SOCKET, SYS_SO_REUSEADDR, &on, sizeof on);
    // Without this option TCP may hold back small packets such as the acknowledges, which would
    // slow down a protocol that waits for each answer.
    SysSockSetOption(sock, SYS_IPPROTO_TCP, SYS_TCP_NODELAY, &on, sizeof on);
    uint32_t size = DRV_TCP_BUFFER;
    uint32_t hooked = 0;
    // The hook may replace the default buffer size by writing through the pointer it is given. A
    // hook result of 0 or a size left at 0 keeps DRV_TCP_BUFFER.
    if (RtsProcessHook(PH_SOCKET_BUFFER, reinterpret_cast<uintptr_t>(&hooked)) != 0 && hooked != 0)
        size = hooked;
    int32_t rcv = static_cast<int32_t>(size);
    int32_t snd = static_cast<int32_t>(size + 24);
    SysSockSetOption(sock, SYS_SOL_SOCKET, SYS_SO_RCVBUF, &rcv, sizeof rcv);
    SysSockSetOption(sock, SYS_SOL_SOCKET, SYS_SO_SNDBUF, &snd, sizeof snd);
    SysSockSetOption(sock, SYS_SOL_SOCKET, SYS_SO_KEEPALIVE, &on, sizeof on);
    return true;
}

// True when an application of the channel is logged in. Logins change under
// the dispatcher (another connection's login may expire this one's).
bool channelLoggedIn(CommChannel* ch)
{
    SrvLockDispatcher();
    bool in = CltChannelLoggedIn(ch);
    SrvUnlockDispatcher();
    return in;
}

struct ClientArgs {
    TcpClient* client;
};

// Frees the channel and opens the slot for the next connection in one step under the semaphore.
// The caller must have finished with the channel and closed the socket, because the accept loop
// may claim the slot as soon as the semaphore is left.
void releaseClient(TcpServer& s, TcpClient* c)
{
    SysSemEnter(s.sem);
    if (c->ch)
        CommChannelFree(c->ch);
    c->ch = nullptr;
    c->sock = -1;
    c->inUse = false;
    SysSemLeave(s.sem);
}

void clientTask(void* p)
{
    TcpServer& s = server();
    TcpClient* c = static_cast<TcpClient*>(p);
    // The channel was attached before this task was created and stays valid until releaseClient at
    // the end of the task.
    CommChannel* ch = c->ch;
    RtsLogMessage("->Accepting CLIENT %ld: IP-Address %s, Port %u\n", static_cast<long>(ch->usClientNo), c->peer,
                  c->port);
    uint8_t raw[ctlproto::tcp::kHeaderSize];
    while (!s.stop.load() && !SysTaskAbortRequested()) {
        // The mark is set before the wait for a header, so the time spent idle in that wait counts
        // towards the keep-alive limit.
        DrvTcpTouchKeepAlive();
        // An idle connection waits for its next request without limit: the
        // workbench stays connected while it monitors nothing.
        uint32_t got = DrvSockRecv(c->sock, raw, sizeof raw, DRV_TCP_IO_TIMEOUT, true);
        // A short count covers a closed peer, a socket error and a header that stopped half way.
        // All of them end the connection, since the start of the next block can no longer be
        // found.
        if (got < sizeof raw) {
            RtsLogMessage("[file = %s, line = %u] recv header size = %ld\n", "DrvTcp", static_cast<unsigned>(__LINE__),
                          static_cast<long>(got));
            break;
        }
        const ctlproto::tcp::BlockHeader header = ctlproto::tcp::readHeader(raw);
        if (!CommTakeHeader(ch, header))
            break;
        c->headerRoom = COMM_HEADER_ROOM;
        // The whole block is read before it is dispatched.
        const uint32_t length = header.length;
        // A block of length 0 skips the receive, which passes the check below and lets a header
        // without data reach the dispatcher.
        uint32_t payload = length ? DrvSockRecv(c->sock, ch->pbyRequest, length, DRV_TCP_IO_TIMEOUT) : 0;
        if (payload < length) {
            RtsLogMessage("**** Message reading failed. Only %ld Bytes of %ld could be read. ****\n",
                          static_cast<long>(payload), static_cast<long>(length));
            break;
        }
        CommTakeBlock(ch, header);
        // A block that is not the last one is acknowledged before it is dispatched, so the peer
        // can send the next. The last block gets no acknowledge here, because the reply itself
        // answers it.
        if (!ch->byLastBlock && !DrvSendAckn(c->sock, ch, ctlproto::tcp::kAckAccepted, header.block, 0))
            break;
        if (!CommDispatchBlock(ch))
            continue;
        // The reply buffer has room in front of pbyReply for the header. Writing it there lets
        // header and data go out as one contiguous send without copying the reply.
        uint8_t* head = ch->pbyReply - COMM_HEADER_ROOM;
        ctlproto::tcp::writeHeader(head, ctlproto::tcp::replyHeader(ch->ulReplyLen));
        uint32_t total = COMM_HEADER_ROOM + ch->ulReplyLen;
        bool sent = DrvSockSend(c->sock, head, total, DRV_TCP_IO_TIMEOUT) == total;
        // This comes after the send because it may shrink the buffer that the send reads from.
        CommMessageDone(ch);
        if (!sent) {
            RtsLogMessage("**** SOCKET ERROR: Writing message failed ****\n");
            break;
        }
    }

    RtsProcessHook(PH_CONNECTION_ENDED, 0);
    c->running = false;
    // The socket is closed and its number cleared in one step under the semaphore.
    // DrvTcpStopServer shuts client sockets down under the same semaphore, so it does not reach
    // for a number that has just been closed.
    SysSemEnter(s.sem);
    bool closed = SysSockClose(c->sock) != 0;
    c->sock = -1;
    SysSemLeave(s.sem);
    if (!closed)
        RtsLogMessage("<-Socket NOT closed of CLIENT %ld: IP-Address %s, Port %u\n",
                      static_cast<long>(ch->usClientNo), c->peer, c->port);
    // The applications go with the connection, in step with the services;
    // so does a download it left unfinished.
    SrvLockDispatcher();
    CtrlResetDownloadKind();
    CltChannelClosed(ch);
    SrvUnlockDispatcher();
    RtsLogMessage("<-Socket closed of CLIENT %ld: IP-Address %s, Port %u\n", static_cast<long>(ch->usClientNo),
                  c->peer, c->port);
    // This is the last use of the record: the log lines and the logout above still need the
    // channel and the peer text.
    releaseClient(s, c);
    SysTaskEndSelf();
}

void KeepAliveCheck(void*)
{
    TcpServer& s = server();
    // The limit is read once, so a changed KEEPALIVE setting takes effect when the watchdog task
    // is next created.
    uint32_t limit = DrvTcpKeepAliveMs();
    uint32_t zero = 0;
    // Starts the period now if no activity was recorded. The exchange replaces nothing but 0, so a
    // time that a client task has stored in the meantime is kept.
    g_lastResponse.compare_exchange_strong(zero, SysTimeGetMs());
    while (!s.stop.load() && !SysTaskAbortRequested()) {
        SysTaskSleep(1000);
        // The stop request is tested again after the sleep, so a server that was stopped during
        // that second does not end the process.
        if (s.stop.load() || SysTaskAbortRequested())
            break;
        uint32_t now = SysTimeGetMs();
        uint32_t last = g_lastResponse.load();
        if (now - last > limit) {
            RtsLogMessage("\n\n\t FATAL ERROR: VP No Response over %d(MS), Exit SIMRUN now...\n",
                          static_cast<int>(limit));
            RtsLogMessage("\n\t Last Response Time %d(MS), Current Time %d(MS)...\n", static_cast<int>(last),
                          static_cast<int>(now));
            std::fflush(stdout);
            // Other threads are still running: leave without running the
            // process's destructors under them.
            _exit(0);
        }
    }
    SysTaskEndSelf();
}

// Returns the bound socket, -1 when none could be created, or -2 when the bind failed. The caller
// tries again for -2 alone. Port and address come in host byte order and are converted here.
int32_t createBoundSocket(uint16_t port, uint32_t address)
{
    int32_t sock = SysSockCreate(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (sock < 0)
        return -1;
    // The options have to be set before the bind, because address reuse has no effect on a bind
    // that is already done.
    setOptions(sock);
    SysSockAddr addr{};
    addr.usFamily = AF_INET;
    addr.usPort = SysSockHtons(port);
    addr.ulAddr = SysSockHtonl(address);
    if (!SysSockBind(sock, &addr)) {
        SysSockClose(sock);
        return -2;
    }
    return sock;
}

void serverRun()
{
    TcpServer& s = server();
    const uint32_t address = DrvTcpBindAddress();
    int32_t sock = createBoundSocket(s.port, address);
    if (sock == -2)
        sock = createBoundSocket(s.port, address); // once more with a new socket
    if (sock == -1) {
        RtsLogMessage("**** TCP/IP SERVER ERROR: Creating socket failed ****\n");
        return;
    }
    if (sock < 0) {
        RtsLogMessage("**** TCP/IP SERVER ERROR: Binding socket failed: ");
        RtsLogMessage("Port: %u ****\n", s.port);
        return;
    }
    // From here on DrvTcpStopServer can see the socket and shut it down to wake the accept call
    // below.
    s.listenSock = sock;

    char host[256] = {};
    SysSockGetHostName(host, sizeof host);
    char ip[32] = "0.0.0.0";
    if (address != INADDR_ANY)
        SysSockInetNtoa(SysSockHtonl(address), ip, sizeof ip);
    else if (uint32_t addr = SysSockGetHostByName(host))
        SysSockInetNtoa(addr, ip, sizeof ip);
    RtsLogMessage("->TCP/IP SERVER started: Name \"%s\", IP-Address %s, Port %ld\n", host, ip,
                  static_cast<long>(s.port));
    s.display = std::string("IP-Address ") + ip + ", Port " + std::to_string(s.port);

    if (!SysSockListen(sock, static_cast<int32_t>(DRV_TCP_MAX_CLIENTS))) {
        RtsLogMessage("**** TCP/IP SERVER ERROR: Creating queue for client connection failed ****\n");
        // The shared value is cleared before the close, so that a concurrent stop finds -1
        // afterwards rather than a closed socket.
        s.listenSock = -1;
        SysSockClose(sock);
        return;
    }
    s.keepAliveTask = SysTaskCreate("keepalive", 67, 0, 16384, 0, KeepAliveCheck, nullptr);

    while (!s.stop.load() && !SysTaskAbortRequested()) {
        SysSockAddr peer{};
        uint32_t peerLen = 0;
        int32_t conn = SysSockAccept(sock, &peer, &peerLen);
        if (conn < 0) {
            // A failed accept during a stop is the expected wake-up. Any other failure is followed
            // by a short pause, so a lasting error does not keep the loop spinning.
            if (s.stop.load())
                break;
            SysTaskSleep(10);
            continue;
        }
        char peerText[32] = {};
        SysSockInetNtoa(peer.ulAddr, peerText, sizeof peerText);
        setOptions(conn);

        SysSemEnter(s.sem);
        TcpClient* c = nullptr;
        for (auto& rec : s.clients) {
            if (!rec.inUse) {
                c = &rec;
                break;
            }
        }
        // With all slots taken, the new connection is closed at once and the existing ones are
        // left alone.
        if (!c) {
            SysSemLeave(s.sem);
            RtsLogMessage("TCP/IP SERVER: Maximum number of connected clients reached\n");
            SysSockClose(conn);
            continue;
        }
        c->inUse = true;
        uint32_t reqCap = DRV_TCP_BUFFER;
        uint32_t repCap = DRV_TCP_BUFFER;
        uint32_t hooked = 0;
        // The same hook as in setOptions sizes the channel buffers, so one answer from it changes
        // the request and reply capacities together.
        if (RtsProcessHook(PH_SOCKET_BUFFER, reinterpret_cast<uintptr_t>(&hooked)) != 0 && hooked != 0)
            reqCap = repCap = hooked;
        c->ch = CommChannelAlloc(reqCap, repCap);
        if (!c->ch) {
            c->inUse = false;
            SysSemLeave(s.sem);
            RtsLogMessage("**** SOCKET ERROR: Not enough receive memory ****\n");
            SysSockClose(conn);
            continue;
        }
        // The counter is raised before it is used, so the first connection gets number 1. It has
        // 16 bits and wraps to 0 after 65535, so the number serves the log and is not a slot
        // index.
        c->ch->usClientNo = ++s.clientCounter;
        c->sock = conn;
        c->headerRoom = 2 * COMM_HEADER_ROOM;
        c->running = true;
        std::snprintf(c->peer, sizeof c->peer, "%s", peerText);
        c->port = s.port;
        SysSemLeave(s.sem);
        // The record must be complete before this call, since the new task may run at once and
        // reads the channel, socket and peer text.
        uint32_t task = SysTaskCreate("tTCPClt0", 67, 0, 16384, 0, clientTask, c);
        if (task == SYS_INVALID_HANDLE) {
            RtsLogMessage("**** TCP/IP SERVER ERROR: Spawning server socket task failed ****\n");
            c->running = false;
            // No client task exists to clean up, so the socket is closed and the slot released
            // here.
            SysSockClose(conn);
            releaseClient(s, c);
            continue;
        }
    }
    // Gets -1 when DrvTcpStopServer has already taken the socket over, and then there is nothing
    // left to close.
    int32_t ls = s.listenSock.exchange(-1);
    if (ls >= 0)
        SysSockClose(ls);
    RtsLogMessage("<-TCPIP SERVER terminated\n");
}

void serverTask(void*)
{
    serverRun();
    // Cleared on each way out of serverRun, including a failed bind, so DrvTcpStopServer does not
    // wait for a server that has already ended.
    server().running = false;
    SysTaskEndSelf();
}

} // namespace

uint32_t DrvTcpKeepAliveMs()
{
    int32_t ms = static_cast<int32_t>(DRV_KEEPALIVE_DEFAULT);
    RtsGetConfigInt("TCPSERVER", "KEEPALIVE", &ms);
    // Zero and negative settings select the default as well, so KEEPALIVE=0 means 180000 ms and
    // does not switch the watchdog off.
    return ms > 0 ? static_cast<uint32_t>(ms) : DRV_KEEPALIVE_DEFAULT;
}

uint32_t DrvTcpBindAddress()
{
    char text[64] = {};
    if (!RtsGetConfigString("TCPSERVER", "BINDADDRESS", text, sizeof text) || !text[0])
        return INADDR_LOOPBACK;
    in_addr a{};
    if (::inet_pton(AF_INET, text, &a) != 1) {
        RtsLogMessage("**** TCP/IP SERVER: BINDADDRESS \"%s\" is no IPv4 address, 127.0.0.1 is used ****\n", text);
        return INADDR_LOOPBACK;
    }
    return ntohl(a.s_addr);
}

bool CommTakeHeader(CommChannel* pChannel, const ctlproto::tcp::BlockHeader& header)
{
    if (header.ident != DRV_TCP_REQUEST_ID) {
        if (header.ident == DRV_SERIAL_ID)
            RtsLogMessage("**** SOCKET RECV ERROR: Wrong TCP/IP Driver in Tervalis used! ****\n");
        RtsLogMessage("**** SOCKET RECV ERROR: Wrong Header-Identity=0x%x ****\n", header.ident);
        return false;
    }
    // The first block of a message clears what an earlier message left behind, above all the
    // running total of announced bytes.
    if (header.block == ctlproto::tcp::kFirstBlock) {
        pChannel->byLastBlock = 0;
        pChannel->ulBlockCounter = 1;
        pChannel->ullAnnounced = 0;
    }
    // A message may not grow beyond the limit, announced in one block or
    // collected over several: no buffer is grown for it.
    const uint64_t total = pChannel->ullAnnounced + header.length;
    if (header.length > COMM_MESSAGE_MAX || total > COMM_MESSAGE_MAX) {
        RtsLogMessage("**** SOCKET ERROR: Message of %lu bytes exceeds the limit of %lu bytes ****\n",
                      static_cast<unsigned long>(total), static_cast<unsigned long>(COMM_MESSAGE_MAX));
        return false;
    }
    // Nobody grows the buffers of a connection that has not logged in: a
    // larger block before the login ends it, so that idle or half-sent
    // connections hold no more than they started with.
    const bool larger = header.length > pChannel->ulStartRequestCap || header.length > pChannel->ulStartReplyCap;
    // The login is looked up for larger blocks alone, so ordinary blocks do not have to take the
    // dispatcher lock here.
    if (larger && !channelLoggedIn(pChannel)) {
        RtsLogMessage("**** SOCKET ERROR: Not enough receive memory ****\n");
        return false;
    }
    pChannel->ullAnnounced = total;
    // The reply buffer is grown along with the request buffer, each to at least the size of this
    // block. If either fails, the connection ends.
    if (!CommChannelGrowRequest(pChannel, header.length) || !CommChannelGrowReply(pChannel, header.length)) {
        RtsLogMessage("**** SOCKET ERROR: Not enough receive memory ****\n");
        return false;
    }
    return true;
}

void CommTakeBlock(CommChannel* pChannel, const ctlproto::tcp::BlockHeader& header)
{
    pChannel->ulRequestLen = header.length;
    // Has to be set before the client task decides about the acknowledge and before
    // CommDispatchBlock, as both go by this flag.
    pChannel->byLastBlock = (header.flags & ctlproto::tcp::kFlagLast) ? 1 : 0;
}

bool CommDispatchBlock(CommChannel* pChannel)
{
    // Selector 0 routes the block to SrvDispatch and yields true for any channel that is not null,
    // so the result needs no check.
    CommProcessMessage(1, 0, 0, pChannel);
    if (!pChannel->byLastBlock) {
        ++pChannel->ulBlockCounter;
        return false;
    }
    return true;
}

void CommMessageDone(CommChannel* pChannel)
{
    pChannel->byReplyReady = 0;
    CommChannelShrink(pChannel);
}

void DrvTcpTouchKeepAlive()
{
    g_lastResponse = SysTimeGetMs();
}

// Returns the number of bytes received. A value below ulCount means failure but does not tell a
// timeout from a closed peer.
uint32_t DrvSockRecv(int32_t lSocket, uint8_t* pBuffer, uint32_t ulCount, uint32_t ulTimeoutMs, bool bWaitFirst)
{
    uint32_t got = 0;
    uint32_t since = SysTimeGetMs();
    while (got < ulCount) {
        // The descriptor is looked up again on each pass, so a socket that has become invalid ends
        // the loop.
        int fd = SysSockGetPlatform(lSocket);
        if (fd < 0)
            break;
        int wait;
        if (got == 0 && bWaitFirst) {
            // A negative timeout makes poll wait without limit. Once a byte has arrived, the
            // branch below applies and the rest of the header must follow in time.
            wait = -1;
        } else {
            uint32_t elapsed = SysTimeGetMs() - since;
            if (elapsed >= ulTimeoutMs)
                break;
            wait = static_cast<int>(ulTimeoutMs - elapsed);
        }
        if (pollOne(fd, POLLIN, wait) <= 0)
            break;
        int32_t n = SysSockRecv(lSocket, pBuffer + got, ulCount - got, 0);
        if (n <= 0)
            break;
        got += static_cast<uint32_t>(n);
        // The period starts again with each piece, so it limits the silence and not the whole
        // transfer. With 10000 ms, two pieces that come 8 seconds apart are both accepted.
        since = SysTimeGetMs();
    }
    return got;
}

// Sends the whole buffer or reports 0, so callers compare the result with the full size. Unlike in
// DrvSockRecv, the start time is not moved, and the time limit covers the whole buffer.
uint32_t DrvSockSend(int32_t lSocket, const uint8_t* pBuffer, uint32_t ulCount, uint32_t ulTimeoutMs)
{
    uint32_t sent = 0;
    uint32_t start = SysTimeGetMs();
    while (sent < ulCount) {
        int fd = SysSockGetPlatform(lSocket);
        uint32_t elapsed = SysTimeGetMs() - start;
        // The elapsed time is tested before the subtraction. Otherwise the remaining time could
        // turn negative, which poll takes as a wait without limit.
        if (fd < 0 || elapsed >= ulTimeoutMs || pollOne(fd, POLLOUT, static_cast<int>(ulTimeoutMs - elapsed)) <= 0)
            return 0;
        int32_t n = SysSockSend(lSocket, pBuffer + sent, ulCount - sent, 0);
        if (n <= 0)
            return 0;
        sent += static_cast<uint32_t>(n);
    }
    return sent;
}

bool DrvSendAckn(int32_t lSocket, CommChannel*, uint32_t ulCode, uint16_t usBlock, uint32_t ulLength)
{
    uint8_t ack[ctlproto::tcp::kHeaderSize];
    ctlproto::tcp::writeHeader(ack, ctlproto::tcp::BlockHeader{DRV_TCP_REPLY_ID, usBlock, ulLength, ulCode});
    if (DrvSockSend(lSocket, ack, sizeof ack, DRV_TCP_IO_TIMEOUT) != sizeof ack) {
        RtsLogMessage("**** SOCKET ERROR: Writing ack failed ****\n");
        return false;
    }
    return true;
}

bool CommProcessMessage(uint32_t ulKind, uint32_t ulSelector, uint32_t ulApplId, CommChannel* pChannel)
{
    if (!pChannel)
        return false;
    if (ulSelector == 0) {
        SrvDispatch(pChannel, ulApplId);
        return true;
    }
    // The handlers of the event and callback registry, in the order they
    // were registered for this kind.
    uint32_t len = pChannel->ulReplyCap;
    // The length goes in as the capacity of the reply buffer and comes back as the size of the
    // reply. The line below caps it, so the recorded length does not exceed the buffer.
    if (CommOfferMessage(ulKind, ulSelector, ulApplId, pChannel->pbyRequest, pChannel->ulRequestLen,
                         pChannel->pbyReply, &len)) {
        pChannel->ulReplyLen = len <= pChannel->ulReplyCap ? len : pChannel->ulReplyCap;
        return true;
    }
    SrvSetResult(pChannel, SRV_UNKNOWN);
    return false;
}

bool DrvTcpStartServer(uint16_t usPort)
{
    TcpServer& s = server();
    // The semaphore outlives a stop and is used again by the next start. It is deleted only when
    // the server task cannot be created.
    if (s.sem == SYS_INVALID_HANDLE)
        s.sem = SysSemCreate();
    s.stop = false;
    s.port = usPort;
    // Set before the task is created, because a task that fails at once clears the flag and a
    // later assignment would undo that.
    s.running = true;
    s.serverTask = SysTaskCreate("tTCPSrv", 66, 0, 16384, 0, serverTask, nullptr);
    if (s.serverTask == SYS_INVALID_HANDLE) {
        s.running = false;
        RtsLogMessage("**** TCP/IP SERVER ERROR: Starting failed ****\n");
        SysSemDelete(s.sem);
        s.sem = SYS_INVALID_HANDLE;
        return false;
    }
    // Success means that the task exists. Creating, binding and listening happen inside it, and
    // failures there show up in the log alone.
    return true;
}

bool DrvTcpStopServer()
{
    TcpServer& s = server();
    // The flag must be up before the sockets are shut down, so that the woken tasks find it and
    // leave instead of waiting again.
    s.stop = true;
    int32_t ls = s.listenSock.load();
    if (ls >= 0)
        SysSockShutdown(ls, SHUT_RDWR);
    SysSemEnter(s.sem);
    for (auto& c : s.clients) {
        // The socket is shut down but not closed, since closing belongs to the client task. The
        // shutdown ends a blocked receive there.
        if (c.inUse && c.sock >= 0)
            ::shutdown(SysSockGetPlatform(c.sock), SHUT_RDWR);
    }
    SysSemLeave(s.sem);
    // Waits up to 100 times 20 ms, about 2 seconds, for the client tasks to release their slots.
    // The semaphore is left between the checks because releaseClient needs it.
    for (int i = 0; i < 100; ++i) {
        bool any = false;
        SysSemEnter(s.sem);
        for (auto& c : s.clients)
            any = any || c.inUse;
        SysSemLeave(s.sem);
        if (!any)
            break;
        SysTaskSleep(20);
    }
    // The accept task gets up to 15 times 100 ms, about 1.5 seconds. After that it is destroyed
    // and its listening socket is closed here on its behalf.
    for (int i = 0; i < 15 && s.running.load(); ++i)
        SysTaskSleep(100);
    if (s.running.load()) {
        SysTaskDestroy(s.serverTask);
        int32_t left = s.listenSock.exchange(-1);
        if (left >= 0)
            SysSockClose(left);
    }
    if (s.keepAliveTask != SYS_INVALID_HANDLE)
        SysTaskDestroy(s.keepAliveTask);
    s.keepAliveTask = SYS_INVALID_HANDLE;
    return true;
}
