// The controller model's own library for program code: module calls
// (versions, serial number, LED test, watchdog), block moves, random
// numbers and the entries that have nothing to do in a simulator. Module
// function blocks act once when their execute input rises and keep done
// until execute falls again.
#include "RtsCst.h"

#include "RtsCm.h"
#include "RtsLog.h"
#include "RtsNatives.h"
#include "RtsShmRam.h"
#include "SysOs.h"
#include "TskMain.h"

#include "plcvm/isa/ByteIo.h"
#include "plcvm/vm/Vm.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using plc::vm::NativeCall;
using plc::isa::getU16;
using plc::isa::getU32;
using plc::isa::putU16;
using plc::isa::putU32;

namespace {

constexpr uint32_t ELEM_DIVISION_BY_ZERO = 1031;
constexpr uint32_t ELEM_LED_MODE = 1045;

#define CST_TRACE(fmt, ...) \
    RtsLogMessage("[%s][%04u]" fmt, __func__, static_cast<unsigned>(__LINE__), ##__VA_ARGS__)

// Memory area 0 (%M) of the loaded program: its host bytes, or null.
uint8_t* markerArea(uint32_t* size)
{
    uint32_t base = CmGetAreaBase(0);
    *size = base ? CmGetAreaSize(0) : 0;
    return base ? CmHostRange(base, *size, true) : nullptr;
}

uint32_t readElement(uint32_t element)
{
    uint32_t v = 0;
    ShmReadElement(SHM_SYSTEM_AREA, element, &v);
    return v;
}

// Rising and falling edges of a module block's execute input; the block's
// done byte keeps its state. Answers +1 on the rising edge (act now), -1 on
// the falling edge, 0 otherwise; outputs are cleared on the falling edge.
int executeEdge(uint8_t* inst, std::initializer_list<int> outputs)
{
    if (inst[2] == 0) {
        bool wasDone = inst[0] != 0;
        inst[0] = 0;
        for (int o : outputs)
            inst[o] = 0;
        return wasDone ? -1 : 0;
    }
    if (inst[0] != 0)
        return 0;
    inst[0] = 1;
    return 1;
}

bool haveInstance(NativeCall& c, const char* func, const char* what)
{
    if (c.ptr(0))
        return true;
    RtsLogMessage("[LINE]:%04u [FUN]:%s Warning: NULL != %s failed.\n", static_cast<unsigned>(__LINE__), func, what);
    return false;
}

// ---------------------------------------------------------------------------

uint64_t cstNothing(NativeCall&)
{
    return 0;
}

uint64_t CstReturnTrue(NativeCall&)
{
    return 1;
}

uint64_t CstReturnNone(NativeCall&)
{
    return 0;
}

uint64_t CstReturnArgument(NativeCall& c)
{
    return c.u32(0);
}

uint64_t CstDivideByZero(NativeCall&)
{
    ShmWriteElement(SHM_SYSTEM_AREA, ELEM_DIVISION_BY_ZERO, 1);
    return 0;
}

// The tick time of the calling IEC task in milliseconds; it advances only
// while the program runs.
uint64_t CstGetTime(NativeCall& c)
{
    if (c.ctx.slot() >= plc::vm::kTaskSlots || c.ctx.taskNumber == 0xFFFF)
        return 0;
    return static_cast<uint64_t>(c.ctx.tickCount.load()) * TskGetTickPeriod() / 1000;
}

uint64_t CstMoveBlock(NativeCall& c)
{
    if (!haveInstance(c, "CstMoveBlock", "pstInst"))
        return 0;
    uint8_t* inst = c.ptr(0);
    uint32_t src = getU32(inst), dst = getU32(inst + 8);
    uint32_t count = inst[4], unit = inst[12];
    inst[13] = 0;
    if (unit > 2) {
        inst[14] = 3;
        return c.addr(0);
    }
    uint32_t len = count << unit;
    uint32_t size = 0;
    uint8_t* area = markerArea(&size);
    if (!area || uint64_t(src) + len > size) {
        inst[14] = 1;
        return c.addr(0);
    }
    if (uint64_t(dst) + len > size) {
        inst[14] = 2;
        return c.addr(0);
    }
    std::memmove(area + dst, area + src, len);
    inst[13] = 1;
    inst[14] = 0;
    return c.addr(0);
}

uint64_t CstRand(NativeCall& c)
{
    if (!haveInstance(c, "CstRand", "pstInst"))
        return 0;
    uint8_t* inst = c.ptr(0);
    if (inst[12] != 1) {
        inst[0] = 0;
        inst[20] = 0;
        putU32(inst + 8, 0);
        return c.addr(0);
    }
    uint32_t now = SysTimeGetMs();
    uint32_t period = getU32(inst + 16);
    if (getU32(inst + 8) != period) {
        putU32(inst + 4, now);
        putU32(inst + 8, period);
    }
    uint16_t state = getU16(inst + 22);
    if (inst[0] == 0) {
        uint16_t value = getU16(inst + 2);
        uint16_t seed = value ? value : getU16(inst + 14);
        state = static_cast<uint16_t>(seed * 2053u + 13849u);
        inst[0] = 1;
    } else if (now - getU32(inst + 4) >= period) {
        state = static_cast<uint16_t>(state * 2053u + 13849u);
        putU32(inst + 4, now);
    }
    putU16(inst + 22, state);
    inst[20] = 1;
    putU16(inst + 2, state);
    return c.addr(0);
}

uint64_t CstSetModuleNet(NativeCall& c)
{
    if (!haveInstance(c, "CstSetModuleNet", "pstInst"))
        return 0;
    c.ptr(0)[5] = 0;
    c.ptr(0)[6] = 0;
    return 0;
}

uint64_t CstMasterSwitchToSlave(NativeCall& c)
{
    if (!haveInstance(c, "CstMasterSwitchToSlave", "pstInst"))
        return 0;
    c.ptr(0)[4] = 0;
    c.ptr(0)[5] = 128;
    return 0;
}

uint64_t ExlibGetComModuleVern(NativeCall& c)
{
    if (!haveInstance(c, "ExlibGetComModuleVern", "pstInst"))
        return 0;
    uint8_t* inst = c.ptr(0);
    if (executeEdge(inst, {4, 5}) != 1)
        return c.addr(0);
    if (inst[3] == 1) {
        CST_TRACE("[err]Not support\r\n");
        inst[5] = 130;
    } else {
        CST_TRACE("[err]slot = %u\r\n", inst[3]);
        inst[5] = 1;
    }
    inst[4] = 0;
    return c.addr(0);
}

uint64_t ExlibSetModuleSN(NativeCall& c)
{
    if (!haveInstance(c, "ExlibSetModuleSN", "pExlibSetModuleSN"))
        return 0;
    uint8_t* inst = c.ptr(0);
    if (executeEdge(inst, {9, 10}) != 1)
        return c.addr(0);
    uint32_t offset = getU32(inst + 4), len = inst[8];
    uint32_t size = 0;
    uint8_t* area = markerArea(&size);
    inst[9] = 0;
    if (!area || uint64_t(offset) + len > size) {
        CST_TRACE("\n SetModuleSN offset Err!");
        inst[10] = 3;
        return c.addr(0);
    }
    char text[12] = {};
    std::memcpy(text, area + offset, len < 11 ? len : 11);
    CST_TRACE("[sysSetModuleSN]srcBuf=%s\r\n", text);
    if (inst[3] != 1) {
        CST_TRACE("SetModuleSN slot Err!\r\n");
        inst[10] = 1;
        return c.addr(0);
    }
    if (!CstWriteSerialNumber(text)) {
        CST_TRACE("SetModuleSN CPU GetRet Err!\r\n");
        inst[10] = 4;
        return c.addr(0);
    }
    inst[9] = 1;
    inst[10] = 0;
    return c.addr(0);
}

void setLedMode(uint32_t mode, unsigned line)
{
    const char* func = "ExlibCheckLed";
    RtsLogMessage("[%s][%04u]start checkLed,led_mod:%ld\n", func, line, static_cast<long>(readElement(ELEM_LED_MODE)));
    ShmWriteElement(SHM_SYSTEM_AREA, ELEM_LED_MODE, mode);
    RtsLogMessage("[%s][%04u]after start checkLed,led_mod:%ld\n", func, line,
                  static_cast<long>(readElement(ELEM_LED_MODE)));
}

uint64_t ExlibCheckLed(NativeCall& c)
{
    if (!haveInstance(c, "ExlibCheckLed", "pstInst"))
        return 0;
    uint8_t* inst = c.ptr(0);
    int edge = executeEdge(inst, {6, 7});
    // Execute 0 on slot 1 holds the LED test off, on every call and whether
    // or not the block ran before.
    if (inst[2] == 0 && inst[3] == 1)
        setLedMode(0, __LINE__);
    if (edge != 1)
        return c.addr(0);
    if (inst[3] == 1) {
        setLedMode(getU16(inst + 4), __LINE__);
        inst[6] = 1;
    } else {
        CST_TRACE("sysCheckLED slot err!\n");
        inst[6] = 0;
    }
    inst[7] = inst[6] ? 0 : 1;
    return c.addr(0);
}

uint64_t ExlibStopClearWdg(NativeCall& c)
{
    if (!haveInstance(c, "ExlibStopClearWdg", "pstInst"))
        return 0;
    uint8_t* inst = c.ptr(0);
    if (executeEdge(inst, {4}) != 1)
        return c.addr(0);
    if (inst[3] == 1) {
        TskStopWatchdogClearing();
        inst[4] = 1;
    } else {
        CST_TRACE("\n sysStopClearWDG slot err!");
        inst[4] = 0;
    }
    return c.addr(0);
}

uint32_t packVersion(const char* text, const char* label, int* count)
{
    const char* v = std::strchr(text, 'V');
    uint8_t parts[8] = {};
    uint32_t n = 0;
    CstSplitNumbers(v ? v + 1 : "", '.', parts, &n, sizeof parts);
    RtsLogMessage("%s Vern: %d.%d.%d,len =%d\n", label, parts[0], parts[1], parts[2], static_cast<int>(n));
    *count = static_cast<int>(n);
    return uint32_t(parts[0]) << 16 | uint32_t(parts[1]) << 8 | parts[2];
}

uint64_t ExlibGetCpuModVersion(NativeCall& c)
{
    if (!haveInstance(c, "ExlibGetCpuModVersion", "pstInst"))
        return 0;
    uint8_t* inst = c.ptr(0);
    if (executeEdge(inst, {3, 4}) != 1)
        return c.addr(0);
    char text[64] = {};
    int n = 0;
    CstGetRtsVersion(text, sizeof text);
    putU32(inst + 8, packVersion(text, "RTS", &n));
    char boot[64] = {};
    if (SysGetBootVer(boot, sizeof boot)) {
        CST_TRACE("BOOT Vern:%s\n", boot);
        putU32(inst + 20, packVersion(boot, "BOOT", &n));
        inst[3] = 1;
        inst[4] = 0;
    } else {
        inst[3] = 0;
        inst[4] = 1;
    }
    return c.addr(0);
}

const RtsNativeBinding CUSTOMER_NATIVES[] = {
    {"CstDummy", cstNothing},
    {"DIVIDE_BY_0", CstDivideByZero},
    {"Get_TIME", CstGetTime},
    {"OUTPUT_BIT", CstReturnArgument},
    {"GetRTC", cstNothing},
    {"SetRTC", cstNothing},
    {"GENERATE_CRC", cstNothing},
    {"MOVE_BLOCK", CstMoveBlock},
    {"RAND", CstRand},
    {"GetDpsInAndOutAddr", CstReturnTrue},
    {"GetDpsID", CstReturnNone},
    {"GetMoudleID", CstReturnNone},
    {"SetModuleSN", ExlibSetModuleSN},
    {"SetEthMAC", cstNothing},
    {"GetEthMAC", cstNothing},
    {"SetBoardType", cstNothing},
    {"GetBoardType", cstNothing},
    {"StopClearWDG", ExlibStopClearWdg},
    {"CheckLED", ExlibCheckLed},
    {"GetCpuVern", ExlibGetCpuModVersion},
    {"SetModuleNet", CstSetModuleNet},
    {"GetModuleNetStatus", cstNothing},
    {"MasterSwitchToSlave", CstMasterSwitchToSlave},
    {"TV_SETPARAMETER_COM1", cstNothing},
    {"TV_SEND_COM1", cstNothing},
    {"TV_RECEIVE_COM1", cstNothing},
    {"GetComModuleVern", ExlibGetComModuleVern},
    {"COMConfig", cstNothing},
    {"COMSendConfig", cstNothing},
    {"COMSend", cstNothing},
    {"COMRecvConfig", cstNothing},
    {"COMRecv", cstNothing},
    {"COMRecvReset", cstNothing},
    {"sysClearSOE", cstNothing},
    {"sysGetCPUSoeDiagInfo", cstNothing},
    {"sysReadSOE", cstNothing},
    {"sysChangeUTCtime", cstNothing},
};

} // namespace

void CstSplitNumbers(const char* pszText, char cSeparator, uint8_t* pbyOut, uint32_t* pulCount, uint32_t ulMax)
{
    uint32_t n = 0;
    std::string group;
    auto flush = [&] {
        if (n < ulMax && pbyOut)
            pbyOut[n] = static_cast<uint8_t>(std::atoi(group.c_str()));
        ++n;
        group.clear();
    };
    const char* p = pszText ? pszText : "";
    for (; *p; ++p) {
        if (*p == cSeparator)
            flush();
        else
            group += *p;
    }
    if (!group.empty())
        flush();
    if (pulCount)
        *pulCount = n;
}

void CstBindCustomerNatives(plc::vm::Vm& vm)
{
    RtsBindTable(vm, CUSTOMER_NATIVES, sizeof CUSTOMER_NATIVES / sizeof CUSTOMER_NATIVES[0]);
}
