// The runtime kernel: its process-wide state, the ordered start and end,
// the settings hook and the configuration accessors.
#pragma once

#include <cstddef>
#include <atomic>
#include <cstdint>

// Settings that the customer layer fills at start and the kernel reads.
struct RtsCustomSettings {
    uint8_t* pbyMemoryRetain;
    uint32_t ulSizeRetain;
    uint32_t ulRetainCycleTime;
    uint16_t sRetainSaveType;
    uint32_t ulFileNumberOfBlocks;
    uint32_t ulFileBlockSize;
    uint32_t bWatchdogEnable;
    uint32_t ulWatchdogInterval;
    uint32_t ulWatchdogCycleTime;
    uint32_t ulWatchdogMultiplier;
    uint32_t ulEventCycleTime;
    uint16_t sFileSystem;
    uint8_t byIECBasePriority;
    uint32_t bBasicIO;
    uint32_t ulSizeInput;
    uint32_t ulSizeOutput;
    uint32_t ulSizeMemory;
    uint32_t ulSizeCode;
    uint32_t ulSizeData;
    uint8_t bCodeAndDataSizeDynamic;
    uint8_t bNoBootProject;
    uint8_t bClearOnStop;
    uint8_t byClearValue;
    uint32_t bKeepStopCopy;
};

// Bits of sRetainSaveType.
constexpr uint16_t RTS_RETAIN_SAVE_AT_EXIT = 1;
constexpr uint16_t RTS_RETAIN_TASK = 4;
constexpr uint16_t RTS_RETAIN_NO_RESTORE = 8;
// The kernel keeps the last bytes of the retain memory for its trailer.
constexpr uint32_t RTS_RETAIN_TRAILER = 12;

// PLC states.
constexpr uint8_t RTS_PLC_RUNNING = 0;
constexpr uint8_t RTS_PLC_STOPPED = 1;
constexpr uint8_t RTS_PLC_HALTED = 2;
constexpr uint8_t RTS_PLC_EXITED = 255;

// Settings hook numbers used so far.
enum RtsHook : uint32_t {
    PH_STATE_CHANGE = 1,
    PH_IO_CONFIG_REPLACED = 2,
    PH_BEFORE_RESET = 5,
    PH_AFTER_RESET = 6,
    PH_VENDOR_TEXT = 11,
    PH_CODE_SIZE = 12,
    PH_DATA_SIZE = 13,
    PH_BEFORE_DATA_INIT = 18,
    PH_FLASH_ROOT = 21,
    PH_NO_BOOT_PROJECT = 22,
    PH_DISABLE_ONLINE_CHANGE = 28,
    PH_REFUSE_STATE_CHANGE = 31,
    PH_TYPE4_LOGOUT = 35,
    PH_POWER_ON_STATE = 34,
    PH_INIT_DONE = 36,
    PH_SOCKET_BUFFER = 46,
    PH_SUPER_PASSWORD = 47,
    PH_CONFIG_FILE_NAME = 48,
    PH_FEATURE_49 = 49,
    PH_FEATURE_50 = 50,
    PH_FEATURE_51 = 51,
    PH_FEATURE_53 = 53,
    PH_SHUTDOWN = 59,
    PH_BEFORE_SERVICE = 65,
    PH_AFTER_SERVICE = 66,
    PH_IDENTITY_WORD = 70,
    PH_STATE_CHANGED = 75,
    PH_CONFIG_ACCESS = 81,
    PH_CODE_SIZE_NEEDED = 84,
    PH_DATA_SIZE_NEEDED = 85,
    PH_AFTER_TSK_INIT = 90,
    PH_RUN_STATE = 92,
    PH_POWER_ON = 93,
    PH_LOCK_DONE = 98,
    PH_FILE_WRITE_START = 99,
    PH_CONNECTION_ENDED = 102,
};

struct RtsKernelState {
    // Written by the services and read by the task threads in every cycle.
    std::atomic<uint8_t> byPlcState{RTS_PLC_STOPPED};
    std::atomic<uint8_t> byProgramLoaded{0};
    std::atomic<uint8_t> byProgramLoadFinished{0};
    std::atomic<uint8_t> byCycleHalt{0};
    uint32_t ulProgramRetainSize = 0;
    uint32_t ulRetainSaveBufSize = 0;
    uint32_t ulStartStamp = 0;
    uint16_t usTcpPort = 1200;
    char szCfgFile[260] = {};
    RtsCustomSettings settings{};
};

RtsKernelState& RtsKernel();

// Entry points.
int RtsStart();
int RtsExit();
int32_t CtrlInitRts();
int CtrlExitRts();
void CtrlReportStep(const char* pszStep, bool bSuccess);
// The line CtrlReportStep prints, without printing it.
void CtrlFormatReportLine(const char* pszStep, bool bSuccess, char* pszOut, size_t size);
// The TCP port from the command line: decimal digits after optional blanks
// and sign, low 16 bits; 1200 without an argument.
uint16_t RtsParsePort(int argc, const char* const* argv);

uint32_t RtsProcessHook(uint32_t ulHook, uintptr_t ulArg);

// PLC state and program flags.
uint8_t CtrlGetPlcState();
void CtrlSetPlcStateRaw(uint8_t byState);
void CtrlSetProgramLoaded(uint8_t byLoaded);
void CtrlSetProgramLoadFinished(uint8_t byFinished);
uint32_t CtrlGetEntryPointCount();

// Started by the scheduler when an I/O driver asks for the shutdown.
uint32_t CtrlStartShutdownTask();

// Configuration accessors over the runtime configuration file.
int RtsGetConfigInt(const char* pszSection, const char* pszKey, int32_t* plValue);
int RtsSetConfigInt(const char* pszSection, const char* pszKey, int32_t lValue);
int RtsGetConfigData(const char* pszSection, const char* pszKey, uint8_t* pBuffer, uint32_t* pulLength);
int RtsGetConfigString(const char* pszSection, const char* pszKey, char* pszBuffer, uint32_t ulSize);
int RtsSetConfigData(const char* pszSection, const char* pszKey, const uint8_t* pData, uint32_t ulLength);
const char* RtsGetConfigFileName();
