#include "RtsCst.h"
#include "RtsLog.h"
#include "SysFile.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const SOURCE = "RtsCstComm";
const char* const MODEL = "NX776C";
const uint8_t MAC_ADDRESS[6] = {0x00, 0x55, 0x7B, 0xB5, 0x7D, 0xF7};

// Boot version numbers; they stay 0 because the simulator has no boot area.
int8_t g_bootVersion[3] = {0, 0, 0};

uint16_t g_tcpPort = 1200;

int copyOut(char* pszBuffer, uint32_t ulSize, const char* text)
{
    if (!pszBuffer || ulSize == 0)
        return 0;
    std::snprintf(pszBuffer, ulSize, "%s", text);
    return 1;
}

bool readBootArea(int8_t out[3])
{
    (void)out;
    return false; // no flash boot area in the simulator
}

} // namespace

uint32_t CstGetSerialPort()
{
    int32_t port = 0;
    RtsGetConfigInt("RS232", "PORT", &port);
    return port > 0 ? static_cast<uint32_t>(port) : 0;
}

void CstGetSerialConfig(CstSerialPortCfg* pPorts, uint32_t ulCount)
{
    if (!pPorts)
        return;
    for (uint32_t i = 0; i < ulCount; ++i)
        pPorts[i] = CstSerialPortCfg{};
    if (ulCount == 0)
        return;
    int32_t baud = 19200;
    RtsGetConfigInt("RS232", "BAUDRATE", &baud);
    pPorts[0].byOn = 1;
    pPorts[0].ulBaudRate = static_cast<uint32_t>(baud);
    pPorts[0].ulRxCapacity = 5000;
    pPorts[0].ulTxCapacity = 5000;
    pPorts[0].ulPeriodMs = 10;
}

void CstSetTcpPort(uint16_t usPort)
{
    g_tcpPort = usPort;
}

uint16_t CstGetTcpSettings()
{
    return g_tcpPort;
}

void CstGetTargetId(uint32_t* pulTargetId, uint32_t* pulSubId)
{
    if (pulTargetId)
        *pulTargetId = CST_TARGET_ID;
    if (pulSubId)
        *pulSubId = CST_TARGET_SUBID;
}

int CstReadSerialNumber(char* pszBuffer, uint32_t ulSize)
{
    if (!pszBuffer || ulSize == 0)
        return 0;
    std::memset(pszBuffer, 0, strnlen(pszBuffer, ulSize));
    std::string path;
    CstMakePath(CST_DIR_KERNEL, path, "SerialNum.lic");
    bool ok = false;
    uint32_t size = 0;
    if (!SysFileStat(path.c_str(), &size) || size == 0) {
        RtsLogMessage("[file = %s, line = %u],%s fileSize=0 !\n", SOURCE, static_cast<unsigned>(__LINE__),
                      path.c_str());
    } else if (SYS_FILE f = SysFileOpen(path.c_str(), "r")) {
        char work[30] = {};
        uint32_t want = size < 12 ? size : 12;
        if (SysFileRead(f, work, want) == want) {
            std::snprintf(pszBuffer, ulSize, "%s", work);
            ok = true;
        } else {
            RtsLogMessage("[file = %s, line = %u], %s read SN Fail !\n", SOURCE, static_cast<unsigned>(__LINE__),
                          path.c_str());
        }
        SysFileClose(f);
    } else {
        RtsLogMessage("[file = %s, line = %u],open %s Fail !\n", SOURCE, static_cast<unsigned>(__LINE__),
                      path.c_str());
    }
    if (!ok) {
        std::memset(pszBuffer, 0, ulSize);
        std::snprintf(pszBuffer, ulSize, "%s", "0000000000");
    }
    return ok ? 1 : 0;
}

int CstWriteSerialNumber(const char* pszText)
{
    if (!pszText)
        return 0;
    std::string path;
    CstMakePath(CST_DIR_KERNEL, path, "SerialNum.lic");
    SYS_FILE f = SysFileOpen(path.c_str(), "w+");
    if (!f) {
        RtsLogMessage("[file = %s, line = %u],open %s Fail !\n", SOURCE, static_cast<unsigned>(__LINE__),
                      path.c_str());
        return 0;
    }
    uint32_t len = static_cast<uint32_t>(std::strlen(pszText)) + 1;
    bool ok = SysFileWrite(f, pszText, len) == len;
    if (!ok) {
        RtsLogMessage("[file = %s, line = %u], %s write SN Fail !\n", SOURCE, static_cast<unsigned>(__LINE__),
                      path.c_str());
        SysFileFlush(f);
    }
    SysFileClose(f);
    return ok ? 1 : 0;
}

int MacToStr(const uint8_t* pbyMac, char* pszBuffer)
{
    if (!pbyMac || !pszBuffer) {
        RtsLogMessage("[Err]MacToStr pointer null!\n");
        return 0;
    }
    std::snprintf(pszBuffer, 18, "%02x:%02x:%02x:%02x:%02x:%02x", pbyMac[0], pbyMac[1], pbyMac[2], pbyMac[3],
                  pbyMac[4], pbyMac[5]);
    return 1;
}

int CstGetRtsVersion(char* pszBuffer, uint32_t ulSize)
{
    return copyOut(pszBuffer, ulSize, "RTS: V1.0.9");
}

int SysGetBootVer(char* pszBuffer, uint32_t ulSize)
{
    if (!pszBuffer)
        return 0;
    if (g_bootVersion[0] == 0 && g_bootVersion[1] == 0 && g_bootVersion[2] == 0 && !readBootArea(g_bootVersion))
        return 0;
    std::snprintf(pszBuffer, ulSize, "BOOT:V%d.%d.%d", g_bootVersion[0], g_bootVersion[1], g_bootVersion[2]);
    return 1;
}

int SysGetBoardHardWareVer(char* pszBuffer, uint32_t ulSize)
{
    if (!pszBuffer || ulSize == 0)
        return 0;
    const char revision = 1; // the simulator's board revision query answers 1
    std::snprintf(pszBuffer, ulSize, "HW:%s-%c", MODEL, revision);
    return 1;
}

int SysGetOsName(char* pszBuffer, uint32_t ulSize)
{
    return copyOut(pszBuffer, ulSize, "REWORKS");
}

int SysGetOsVersion(char* pszBuffer, uint32_t ulSize)
{
    return copyOut(pszBuffer, ulSize, "5.1.2");
}

int SysGetMacAddr(uint32_t, uint8_t* pbyMac)
{
    if (!pbyMac)
        return 0;
    std::memcpy(pbyMac, MAC_ADDRESS, sizeof MAC_ADDRESS);
    return 1;
}
