#include "SysSock.h"

#include "RtsLog.h"
#include "SysOs.h"

#include <cerrno>
#include <cstring>
#include <mutex>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct SockSlot {
    int fd = -1;
    int32_t lId = -1;
    uint8_t byInUse = 0;
};

struct SockPool {
    std::mutex m;
    SockSlot slots[SYS_SOCK_MAX];
    uint32_t used = 0;
};

SockPool& pool()
{
    static SockPool* p = new SockPool();
    return *p;
}

int fdOf(int32_t id)
{
    if (id < 0 || static_cast<uint32_t>(id) >= SYS_SOCK_MAX)
        return -1;
    std::lock_guard<std::mutex> lock(pool().m);
    const SockSlot& s = pool().slots[id];
    return s.byInUse ? s.fd : -1;
}

void setFd(uint32_t id, int fd)
{
    std::lock_guard<std::mutex> lock(pool().m);
    pool().slots[id].fd = fd;
}

bool callerIsIec()
{
    uint32_t idx = SysTaskGetCurrent();
    return idx != SYS_INVALID_HANDLE && SysTaskIsIec(idx);
}

void toHost(const SysSockAddr* a, sockaddr_in* out)
{
    std::memset(out, 0, sizeof *out);
    out->sin_family = a->usFamily;
    out->sin_port = a->usPort;
    out->sin_addr.s_addr = a->ulAddr;
}

void fromHost(const sockaddr_in* in, SysSockAddr* a)
{
    std::memset(a, 0, sizeof *a);
    a->usFamily = in->sin_family;
    a->usPort = in->sin_port;
    a->ulAddr = in->sin_addr.s_addr;
}

// Controller numbering of levels and options to the host's.
bool translateOption(int32_t level, int32_t option, int* hostLevel, int* hostOption)
{
    *hostLevel = level;
    *hostOption = option;
    if (level == SYS_SOL_SOCKET) {
        *hostLevel = SOL_SOCKET;
        switch (option) {
        case SYS_SO_REUSEADDR: *hostOption = SO_REUSEADDR; break;
        case SYS_SO_KEEPALIVE: *hostOption = SO_KEEPALIVE; break;
        case SYS_SO_BROADCAST: *hostOption = SO_BROADCAST; break;
        case SYS_SO_LINGER: *hostOption = SO_LINGER; break;
        case SYS_SO_SNDBUF: *hostOption = SO_SNDBUF; break;
        case SYS_SO_RCVBUF: *hostOption = SO_RCVBUF; break;
        default: break;
        }
    } else if (level == SYS_IPPROTO_TCP) {
        *hostLevel = IPPROTO_TCP;
        if (option == SYS_TCP_NODELAY)
            *hostOption = TCP_NODELAY;
    }
    return true;
}

} // namespace

void SysSockPoolInit()
{
    std::lock_guard<std::mutex> lock(pool().m);
    for (auto& s : pool().slots)
        s = SockSlot();
    pool().used = 0;
}

uint32_t SysAllocSocketBuf()
{
    bool iec = callerIsIec();
    SockPool& p = pool();
    std::lock_guard<std::mutex> lock(p.m);
    uint32_t idx = SYS_INVALID_HANDLE;
    for (uint32_t i = 0; i < SYS_SOCK_MAX; ++i) {
        if (!p.slots[i].byInUse) {
            idx = i;
            break;
        }
    }
    if (idx == SYS_INVALID_HANDLE || (iec && SYS_SOCK_MAX - p.used <= SYS_SOCK_RESERVED)) {
        RtsLogMessage("\n **** line=%u error   Create Socket FULL[%ld] ***** \n", static_cast<unsigned>(__LINE__),
                      static_cast<long>(p.used));
        return SYS_INVALID_HANDLE;
    }
    p.slots[idx].byInUse = 1;
    p.slots[idx].lId = static_cast<int32_t>(idx);
    p.slots[idx].fd = -1;
    ++p.used;
    return idx;
}

int SysFreeSocketBuf(uint32_t ulId)
{
    if (ulId >= SYS_SOCK_MAX) {
        RtsLogMessage("[Err]SysFreeSocketBuf: ulIndex = %lu\r\n", static_cast<unsigned long>(ulId));
        return 0;
    }
    SockPool& p = pool();
    std::lock_guard<std::mutex> lock(p.m);
    if (p.slots[ulId].byInUse && p.used > 0)
        --p.used;
    p.slots[ulId] = SockSlot();
    return 1;
}

int32_t SysSockCreate(int32_t lFamily, int32_t lType, int32_t lProtocol)
{
    uint32_t id = SysAllocSocketBuf();
    if (id == SYS_INVALID_HANDLE) {
        RtsLogMessage("Sock ID is Full!\n");
        return -1;
    }
    int fd = ::socket(lFamily, lType | SOCK_CLOEXEC, lProtocol);
    if (fd < 0) {
        RtsLogMessage("[Err]SysSockCreate err! ulHandle:%lu ulID:%lu\n", 0ul, static_cast<unsigned long>(id));
        RtsLogMessage("getlasterror()=0x%x\n", static_cast<unsigned>(errno));
        SysFreeSocketBuf(id);
        return -1;
    }
    setFd(id, fd);
    return static_cast<int32_t>(id);
}

int SysSockClose(int32_t lId)
{
    int fd = fdOf(lId);
    if (fd < 0) {
        RtsLogMessage("[Err]SysSockClose Err %ld!\n", static_cast<long>(lId));
        return 0;
    }
    if (::close(fd) != 0) {
        RtsLogMessage("[Err]close failed, iSocketID = %ld, errno = %d\n", static_cast<long>(lId), errno);
        return 0;
    }
    SysFreeSocketBuf(static_cast<uint32_t>(lId));
    return 1;
}

int SysSockSetOption(int32_t lId, int32_t lLevel, int32_t lOption, const void* pValue, uint32_t ulLength)
{
    int fd = fdOf(lId);
    int level, option;
    translateOption(lLevel, lOption, &level, &option);
    if (lLevel == SYS_SOL_SOCKET && lOption == SYS_SO_LINGER) {
        SysSockLinger in{};
        if (pValue)
            std::memcpy(&in, pValue, sizeof in);
        struct linger l;
        l.l_onoff = in.usOnOff;
        l.l_linger = in.usSeconds;
        if (fd < 0 || ::setsockopt(fd, level, option, &l, sizeof l) != 0) {
            RtsLogMessage("[Err]setsockopt failed, iSocketID = %ld\r\n", static_cast<long>(lId));
            return 0;
        }
        return 1;
    }
    if (fd < 0 || ::setsockopt(fd, level, option, pValue, ulLength) != 0) {
        RtsLogMessage("[Err]setsockopt failed2, iSocketID = %ld\r\n", static_cast<long>(lId));
        return 0;
    }
    return 1;
}

int SysSockGetOption(int32_t lId, int32_t lLevel, int32_t lOption, void* pValue, uint32_t* pulLength)
{
    int fd = fdOf(lId);
    int level, option;
    translateOption(lLevel, lOption, &level, &option);
    socklen_t len = pulLength ? *pulLength : 0;
    if (fd < 0 || !pulLength || ::getsockopt(fd, level, option, pValue, &len) != 0) {
        RtsLogMessage("[Err]getsockopt failed, iSocketID = %ld\r\n", static_cast<long>(lId));
        return 0;
    }
    *pulLength = len;
    return 1;
}

int SysSockBind(int32_t lId, SysSockAddr* pAddr)
{
    int fd = fdOf(lId);
    sockaddr_in a{};
    if (pAddr)
        toHost(pAddr, &a);
    if (fd < 0 || !pAddr || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        RtsLogMessage("[Err]bind failed, iSocketID = %ld\r\n", static_cast<long>(lId));
        return 0;
    }
    fromHost(&a, pAddr);
    return 1;
}

int SysSockConnect(int32_t lId, SysSockAddr* pAddr)
{
    int fd = fdOf(lId);
    sockaddr_in a{};
    if (pAddr)
        toHost(pAddr, &a);
    if (fd < 0 || !pAddr || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        RtsLogMessage("[Err]connect failed, iSocketID = %ld\r\n", static_cast<long>(lId));
        return 0;
    }
    fromHost(&a, pAddr);
    return 1;
}

int SysSockListen(int32_t lId, int32_t lBacklog)
{
    int fd = fdOf(lId);
    if (fd < 0 || ::listen(fd, lBacklog) != 0) {
        RtsLogMessage("[Err]listen failed, iSocketID = %ld\r\n", static_cast<long>(lId));
        return 0;
    }
    return 1;
}

int32_t SysSockAccept(int32_t lId, SysSockAddr* pAddr, uint32_t* pulLength)
{
    int fd = fdOf(lId);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    int conn = ::accept4(fd, reinterpret_cast<sockaddr*>(&a), &len, SOCK_CLOEXEC);
    if (conn < 0)
        return -1;
    if (pAddr)
        fromHost(&a, pAddr);
    if (pulLength)
        *pulLength = sizeof(SysSockAddr);
    uint32_t id = SysAllocSocketBuf();
    if (id == SYS_INVALID_HANDLE) {
        RtsLogMessage("Socket ID is Full!\n");
        ::close(conn);
        return -1;
    }
    setFd(id, conn);
    return static_cast<int32_t>(id);
}

int SysSockShutdown(int32_t lId, int32_t lHow)
{
    int fd = fdOf(lId);
    if (fd < 0 || ::shutdown(fd, lHow) != 0) {
        RtsLogMessage("[Err]shutdown failed, iSocketID = %ld\r\n", static_cast<long>(lId));
        return 0;
    }
    return 1;
}

int SysSockIoctl(int32_t lId, uint32_t ulCommand, uint32_t* pulArgument)
{
    if (ulCommand == SYS_SOCK_FIONBIO) {
        int fd = fdOf(lId);
        int on = pulArgument && *pulArgument ? 1 : 0;
        if (fd < 0 || ::ioctl(fd, FIONBIO, &on) != 0) {
            RtsLogMessage("[Err]ioctl failed, iSocketID = %ld\r\n", static_cast<long>(lId));
            return 0;
        }
        return 1;
    }
    if (ulCommand == SYS_SOCK_FIONREAD) {
        int fd = fdOf(lId);
        int n = 0;
        if (fd < 0 || !pulArgument || ::ioctl(fd, FIONREAD, &n) != 0) {
            RtsLogMessage("[Err]ioctl failed2, iSocketID = %ld\r\n", static_cast<long>(lId));
            return 0;
        }
        *pulArgument = static_cast<uint32_t>(n);
        return 1;
    }
    return 1;
}

int32_t SysSockRecv(int32_t lId, void* pBuffer, uint32_t ulLength, int32_t lFlags)
{
    int fd = fdOf(lId);
    if (fd < 0) {
        RtsLogMessage("[Err]SysSockRecv Err %ld!\n", static_cast<long>(lId));
        return 0;
    }
    return static_cast<int32_t>(::recv(fd, pBuffer, ulLength, lFlags));
}

int32_t SysSockSend(int32_t lId, const void* pBuffer, uint32_t ulLength, int32_t lFlags)
{
    int fd = fdOf(lId);
    if (fd < 0) {
        RtsLogMessage("[Err]SysSockSend Err %ld!\n", static_cast<long>(lId));
        return 0;
    }
    // A peer that went away must not end the process with a broken pipe.
    return static_cast<int32_t>(::send(fd, pBuffer, ulLength, lFlags | MSG_NOSIGNAL));
}

int32_t SysSockRecvFrom(int32_t lId, void* pBuffer, uint32_t ulLength, int32_t lFlags, SysSockAddr* pAddr)
{
    int fd = fdOf(lId);
    if (fd < 0) {
        RtsLogMessage("[Err]SysSockRecvFrom Err %ld!\n", static_cast<long>(lId));
        return 0;
    }
    sockaddr_in a{};
    if (pAddr)
        toHost(pAddr, &a);
    socklen_t len = sizeof a;
    ssize_t n = ::recvfrom(fd, pBuffer, ulLength, lFlags, reinterpret_cast<sockaddr*>(&a), &len);
    if (pAddr)
        fromHost(&a, pAddr);
    return static_cast<int32_t>(n);
}

int32_t SysSockSendTo(int32_t lId, const void* pBuffer, uint32_t ulLength, int32_t lFlags, SysSockAddr* pAddr)
{
    int fd = fdOf(lId);
    if (fd < 0) {
        RtsLogMessage("[Err]SysSockSendTo Err %ld!\n", static_cast<long>(lId));
        return 0;
    }
    sockaddr_in a{};
    if (pAddr)
        toHost(pAddr, &a);
    ssize_t n = ::sendto(fd, pBuffer, ulLength, lFlags | MSG_NOSIGNAL, pAddr ? reinterpret_cast<sockaddr*>(&a) : nullptr,
                         pAddr ? sizeof a : 0);
    if (pAddr)
        fromHost(&a, pAddr);
    return static_cast<int32_t>(n);
}

int32_t SysSockSelect(uint32_t, SysSockFdSet* pRead, SysSockFdSet* pWrite, SysSockFdSet* pError,
                      SysSockTimeval* pTimeout)
{
    fd_set sets[3];
    SysSockFdSet* given[3] = {pRead, pWrite, pError};
    int maxFd = -1;
    for (int k = 0; k < 3; ++k) {
        FD_ZERO(&sets[k]);
        if (!given[k])
            continue;
        SysSockFdSet* s = given[k];
        s->ulPlatformCount = 0;
        uint32_t n = s->ulCount < 64 ? s->ulCount : 64;
        for (uint32_t i = 0; i < n; ++i) {
            int fd = fdOf(static_cast<int32_t>(s->aulIds[i]));
            if (fd < 0 || fd >= FD_SETSIZE || FD_ISSET(fd, &sets[k]))
                continue;
            FD_SET(fd, &sets[k]);
            s->aulPlatform[s->ulPlatformCount++] = static_cast<uint32_t>(fd);
            if (fd > maxFd)
                maxFd = fd;
        }
    }
    timeval tv{};
    if (pTimeout) {
        tv.tv_sec = pTimeout->ulSec;
        tv.tv_usec = pTimeout->ulUsec;
    }
    int r = ::select(maxFd + 1, pRead ? &sets[0] : nullptr, pWrite ? &sets[1] : nullptr,
                     pError ? &sets[2] : nullptr, pTimeout ? &tv : nullptr);
    // As the platform's own sets do, each platform set now holds the ready
    // sockets only.
    for (int k = 0; k < 3; ++k) {
        SysSockFdSet* s = given[k];
        if (!s)
            continue;
        uint32_t ready = 0;
        for (uint32_t i = 0; i < s->ulPlatformCount; ++i) {
            int fd = static_cast<int>(s->aulPlatform[i]);
            if (r > 0 && FD_ISSET(fd, &sets[k]))
                s->aulPlatform[ready++] = s->aulPlatform[i];
        }
        s->ulPlatformCount = ready;
    }
    return r;
}

int SysSockGetHostName(char* pszBuffer, uint32_t ulSize)
{
    if (!pszBuffer || ulSize == 0 || ::gethostname(pszBuffer, ulSize) != 0) {
        RtsLogMessage("[Err]gethostname failed, iNameLength = %ld\r\n", static_cast<long>(ulSize));
        return 0;
    }
    pszBuffer[ulSize - 1] = '\0';
    return 1;
}

uint32_t SysSockGetHostByName(const char* pszName)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* res = nullptr;
    if (!pszName || ::getaddrinfo(pszName, nullptr, &hints, &res) != 0 || !res) {
        RtsLogMessage("[Err]gethostbyname failed, pszHostName = %s\r\n", pszName ? pszName : "");
        return 0;
    }
    uint32_t addr = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(res);
    return addr;
}

int SysSockInetNtoa(uint32_t ulAddr, char* pszBuffer, uint32_t ulSize)
{
    if (!pszBuffer || ulSize == 0)
        return 0;
    char text[INET_ADDRSTRLEN];
    in_addr a;
    a.s_addr = ulAddr;
    if (!::inet_ntop(AF_INET, &a, text, sizeof text))
        return 0;
    std::strncpy(pszBuffer, text, ulSize - 1);
    pszBuffer[ulSize - 1] = '\0';
    return 1;
}

uint32_t SysSockInetAddr(const char* pszText)
{
    return pszText ? ::inet_addr(pszText) : INADDR_NONE;
}

uint16_t SysSockHtons(uint16_t usValue)
{
    return htons(usValue);
}

uint32_t SysSockHtonl(uint32_t ulValue)
{
    return htonl(ulValue);
}

int SysSockGetPlatform(int32_t lId)
{
    return fdOf(lId);
}
