// Operating-system layer: sockets from a fixed pool of 1024 slots.
//
// Handles are pool ids. Levels and options are numbered as on the controller
// (socket level 0xFFFF, SO_LINGER 0x80, SO_RCVBUF 0x1002, ...) and translated
// to the host's numbers here.
#pragma once

#include <cstdint>

constexpr uint32_t SYS_SOCK_MAX = 1024;
constexpr uint32_t SYS_SOCK_RESERVED = 20;

constexpr int32_t SYS_SOL_SOCKET = 0xFFFF;
constexpr int32_t SYS_IPPROTO_TCP = 6;
constexpr int32_t SYS_SO_REUSEADDR = 0x0004;
constexpr int32_t SYS_SO_KEEPALIVE = 0x0008;
constexpr int32_t SYS_SO_BROADCAST = 0x0020;
constexpr int32_t SYS_SO_LINGER = 0x0080;
constexpr int32_t SYS_SO_SNDBUF = 0x1001;
constexpr int32_t SYS_SO_RCVBUF = 0x1002;
constexpr int32_t SYS_TCP_NODELAY = 0x0001;

constexpr uint32_t SYS_SOCK_FIONREAD = 1;
constexpr uint32_t SYS_SOCK_FIONBIO = 2;

// The caller's IPv4 address record, 16 bytes; port and address in network order.
struct SysSockAddr {
    uint16_t usFamily;
    uint16_t usPort;
    uint32_t ulAddr;
    uint8_t abyZero[8];
};

struct SysSockLinger {
    uint16_t usOnOff;
    uint16_t usSeconds;
};

struct SysSockFdSet {
    uint32_t ulCount;
    uint32_t aulIds[64];
    uint32_t ulPlatformCount; // filled by SysSockSelect: the ready sockets after the wait
    uint32_t aulPlatform[64];
};

struct SysSockTimeval {
    uint32_t ulSec;
    uint32_t ulUsec;
};

void SysSockPoolInit();
uint32_t SysAllocSocketBuf();
int SysFreeSocketBuf(uint32_t ulId);

int32_t SysSockCreate(int32_t lFamily, int32_t lType, int32_t lProtocol);
int SysSockClose(int32_t lId);
int SysSockSetOption(int32_t lId, int32_t lLevel, int32_t lOption, const void* pValue, uint32_t ulLength);
int SysSockGetOption(int32_t lId, int32_t lLevel, int32_t lOption, void* pValue, uint32_t* pulLength);
int SysSockBind(int32_t lId, SysSockAddr* pAddr);
int SysSockConnect(int32_t lId, SysSockAddr* pAddr);
int SysSockListen(int32_t lId, int32_t lBacklog);
int32_t SysSockAccept(int32_t lId, SysSockAddr* pAddr, uint32_t* pulLength);
int SysSockShutdown(int32_t lId, int32_t lHow);
int SysSockIoctl(int32_t lId, uint32_t ulCommand, uint32_t* pulArgument);
int32_t SysSockRecv(int32_t lId, void* pBuffer, uint32_t ulLength, int32_t lFlags);
int32_t SysSockSend(int32_t lId, const void* pBuffer, uint32_t ulLength, int32_t lFlags);
int32_t SysSockRecvFrom(int32_t lId, void* pBuffer, uint32_t ulLength, int32_t lFlags, SysSockAddr* pAddr);
int32_t SysSockSendTo(int32_t lId, const void* pBuffer, uint32_t ulLength, int32_t lFlags, SysSockAddr* pAddr);
int32_t SysSockSelect(uint32_t ulIgnored, SysSockFdSet* pRead, SysSockFdSet* pWrite, SysSockFdSet* pError,
                      SysSockTimeval* pTimeout);
int SysSockGetHostName(char* pszBuffer, uint32_t ulSize);
uint32_t SysSockGetHostByName(const char* pszName);
int SysSockInetNtoa(uint32_t ulAddr, char* pszBuffer, uint32_t ulSize);
uint32_t SysSockInetAddr(const char* pszText);
uint16_t SysSockHtons(uint16_t usValue);
uint32_t SysSockHtonl(uint32_t ulValue);

// Host descriptor behind a pool id (-1 for a bad id); the transport uses it to
// wait with a time-out.
int SysSockGetPlatform(int32_t lId);
