// Operating-system layer: serial ports for the kernel's serial block driver
// (termios). PLC code gets no serial device from the simulator.
#pragma once

#include <cstdint>

struct SysComSettings {
    uint32_t ulBaudRate;
    uint8_t byStopBits; // 0 one, 1 one and a half, 2 two
    uint8_t byParity;   // 0 none, 1 odd, 2 even
};

// Opens the device (default "/dev/ttyS<port - 1>"); a handle or -1.
int32_t SysComOpen(uint32_t ulPort, const char* pszDevice);
int SysComClose(int32_t lHandle);
int SysComSetSettings(int32_t lHandle, const SysComSettings* pSettings);
// Non-blocking: the bytes read (0 when none wait), -1 on error.
int32_t SysComRead(int32_t lHandle, void* pBuffer, uint32_t ulLength);
// Writes everything within ulTimeoutMs; the bytes written.
int32_t SysComWrite(int32_t lHandle, const void* pBuffer, uint32_t ulLength, uint32_t ulTimeoutMs);
