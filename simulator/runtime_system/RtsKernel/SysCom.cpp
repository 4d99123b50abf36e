#include "SysCom.h"

#include "SysOs.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool baudConstant(uint32_t baud, speed_t* out)
{
    static const struct {
        uint32_t baud;
        speed_t constant;
    } table[] = {{1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
                 {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
                 {230400, B230400}, {460800, B460800}, {921600, B921600}};
    for (auto& e : table) {
        if (e.baud == baud) {
            *out = e.constant;
            return true;
        }
    }
    return false;
}

} // namespace

int32_t SysComOpen(uint32_t ulPort, const char* pszDevice)
{
    char device[64];
    if (pszDevice && *pszDevice)
        std::snprintf(device, sizeof device, "%s", pszDevice);
    else if (ulPort >= 1)
        std::snprintf(device, sizeof device, "/dev/ttyS%u", ulPort - 1);
    else
        return -1;
    int fd = ::open(device, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    return fd < 0 ? -1 : fd;
}

int SysComClose(int32_t lHandle)
{
    return lHandle >= 0 && ::close(lHandle) == 0 ? 1 : 0;
}

int SysComSetSettings(int32_t lHandle, const SysComSettings* pSettings)
{
    if (lHandle < 0 || !pSettings)
        return 0;
    termios t;
    if (tcgetattr(lHandle, &t) != 0)
        return 0;
    cfmakeraw(&t);
    speed_t speed;
    if (!baudConstant(pSettings->ulBaudRate, &speed) || cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0)
        return 0;
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CSTOPB | PARENB | PARODD);
    // termios has no one and a half stop bits; two are the nearest.
    if (pSettings->byStopBits != 0)
        t.c_cflag |= CSTOPB;
    if (pSettings->byParity == 1)
        t.c_cflag |= PARENB | PARODD;
    else if (pSettings->byParity == 2)
        t.c_cflag |= PARENB;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return tcsetattr(lHandle, TCSANOW, &t) == 0 ? 1 : 0;
}

int32_t SysComRead(int32_t lHandle, void* pBuffer, uint32_t ulLength)
{
    if (lHandle < 0 || !pBuffer)
        return -1;
    ssize_t n = ::read(lHandle, pBuffer, ulLength);
    if (n < 0)
        return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
    return static_cast<int32_t>(n);
}

int32_t SysComWrite(int32_t lHandle, const void* pBuffer, uint32_t ulLength, uint32_t ulTimeoutMs)
{
    if (lHandle < 0 || !pBuffer)
        return -1;
    const uint8_t* p = static_cast<const uint8_t*>(pBuffer);
    uint32_t done = 0;
    uint32_t start = SysTimeGetMs();
    while (done < ulLength) {
        ssize_t n = ::write(lHandle, p + done, ulLength - done);
        if (n > 0) {
            done += static_cast<uint32_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            break;
        uint32_t elapsed = SysTimeGetMs() - start;
        if (elapsed >= ulTimeoutMs)
            break;
        pollfd pfd{lHandle, POLLOUT, 0};
        ::poll(&pfd, 1, static_cast<int>(ulTimeoutMs - elapsed));
    }
    return static_cast<int32_t>(done);
}
