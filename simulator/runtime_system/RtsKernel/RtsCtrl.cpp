/*
 * Starts and ends the runtime in a fixed order, around one global kernel state that other modules
 * reach through RtsKernel. CtrlInitRts lets the customer layer fill the settings, sets up services
 * and VM memory, then tries to load the boot project; CtrlExitRts stops the program first and
 * takes the modules down before it wipes the settings. Hooks let the I/O and customer layers
 * adjust sizes, names and decisions on the way. The configuration accessors at the end work on the
 * file whose name was settled during the start.
 */
#include "RtsCtrl.h"

#include "RtsCfg.h"
#include "RtsClt.h"
#include "RtsCm.h"
#include "RtsCst.h"
#include "RtsIoItf.h"
#include "RtsLog.h"
#include "RtsModules.h"
#include "RtsSrv.h"
#include "RtsSym.h"
#include "RtsUtil.h"
#include "SysCb.h"
#include "SysOs.h"
#include "TskMain.h"

#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

RtsKernelState g_kernel;

// Sized at the end of CtrlInitRts from ulRetainSaveBufSize and emptied in CtrlExitRts.
std::vector<uint8_t> g_retainSaveBuf;
std::atomic<bool> g_shutdownStarted{false};

void dumpSettings(const RtsCustomSettings& s)
{
    RtsLogMessage("Begin Dump Custom Settings\n");
// Uses the field name both as printed text and for the offset. The cast to unsigned long lets one
// format serve all integer widths; the retain pointer needs its own line with %p.
#define DUMP_U(field)                                                                           \
    RtsLogMessage(#field ": %lu, offset %lu\n", static_cast<unsigned long>(s.field),            \
                  static_cast<unsigned long>(offsetof(RtsCustomSettings, field)))
    RtsLogMessage("pbyMemoryRetain: %p, offset %lu\n", static_cast<void*>(s.pbyMemoryRetain),
                  static_cast<unsigned long>(offsetof(RtsCustomSettings, pbyMemoryRetain)));
    DUMP_U(ulSizeRetain);
    DUMP_U(ulRetainCycleTime);
    DUMP_U(sRetainSaveType);
    DUMP_U(ulFileNumberOfBlocks);
    DUMP_U(ulFileBlockSize);
    DUMP_U(bWatchdogEnable);
    DUMP_U(ulWatchdogInterval);
    DUMP_U(ulWatchdogCycleTime);
    DUMP_U(ulWatchdogMultiplier);
    DUMP_U(ulEventCycleTime);
    DUMP_U(sFileSystem);
    DUMP_U(byIECBasePriority);
    DUMP_U(bBasicIO);
    DUMP_U(ulSizeInput);
    DUMP_U(ulSizeOutput);
    DUMP_U(ulSizeMemory);
    DUMP_U(ulSizeCode);
    DUMP_U(ulSizeData);
    DUMP_U(bCodeAndDataSizeDynamic);
    DUMP_U(bNoBootProject);
    DUMP_U(bClearOnStop);
    DUMP_U(byClearValue);
    DUMP_U(bKeepStopCopy);
#undef DUMP_U
    RtsLogMessage("End Dump Custom Settings\n");
}

void shutdownTaskBody(void*)
{
    // Answer 0 lets the kernel exit here; any other answer skips RtsExit. The second call with
    // argument 1 follows in both cases.
    if (RtsProcessHook(PH_SHUTDOWN, 0) == 0)
        RtsExit();
    RtsProcessHook(PH_SHUTDOWN, 1);
    SysTaskEndSelf();
}

} // namespace

RtsKernelState& RtsKernel()
{
    return g_kernel;
}

uint16_t RtsParsePort(int argc, const char* const* argv)
{
    if (argc < 2 || !argv[1])
        return 1200;
    // Only the low 16 bits count: 66736 gives 1200 and -1 gives 65535. Text without leading digits
    // gives 0, not the default 1200.
    long long value = std::strtoll(argv[1], nullptr, 10);
    return static_cast<uint16_t>(static_cast<unsigned long long>(value) & 0xFFFFu);
}

void CtrlFormatReportLine(const char* pszStep, bool bSuccess, char* pszOut, size_t size)
{
    std::string line;
    if (bSuccess)
        line = pszStep ? pszStep : "";
    else
        line = std::string("*** ") + (pszStep ? pszStep : "") + " ***";
    // A newline at the end of the text becomes the colon; otherwise a colon is added.
    if (!line.empty() && line.back() == '\n')
        line.back() = ':';
    else
        line += ':';
    // Pads to column 64 so that the results line up: "CmInit:" has 7 characters and gets 57
    // blanks. Longer text is not cut here, it just pushes the result to the right; only the size
    // of the output buffer limits the line.
    if (line.size() < 64)
        line.append(64 - line.size(), ' ');
    line += bSuccess ? "[  OK  ]\n" : "[FAILED]\n";
    std::snprintf(pszOut, size, "%s", line.c_str());
}

void CtrlReportStep(const char* pszStep, bool bSuccess)
{
    char line[512];
    CtrlFormatReportLine(pszStep, bSuccess, line, sizeof line);
    RtsLogMessage("%s", line);
}

uint32_t RtsProcessHook(uint32_t ulHook, uintptr_t ulArg)
{
    // Both layers see every hook, but the answer of the I/O layer is dropped and the customer
    // layer's answer decides.
    IOItfProcessHook(ulHook, ulArg);
    return CstProcessHook(ulHook, ulArg);
}

uint8_t CtrlGetPlcState()
{
    return g_kernel.byPlcState;
}

void CtrlSetPlcStateRaw(uint8_t byState)
{
    // Stores the value and nothing else: no hook is called and no task is stopped or started.
    g_kernel.byPlcState = byState;
}

void CtrlSetProgramLoaded(uint8_t byLoaded)
{
    g_kernel.byProgramLoaded = byLoaded;
    // An unloaded program can have neither a finished load nor retain data, so both are reset with
    // the flag. Setting the flag leaves them untouched.
    if (!byLoaded) {
        g_kernel.byProgramLoadFinished = 0;
        g_kernel.ulProgramRetainSize = 0;
    }
}

void CtrlSetProgramLoadFinished(uint8_t byFinished)
{
    g_kernel.byProgramLoadFinished = byFinished;
}

uint32_t CtrlGetEntryPointCount()
{
    // The entry points of a program are the entries of its function table.
    return g_kernel.byProgramLoaded ? CmGetFunctionCount() : 0;
}

int RtsStart()
{
    SysTimeMarkStart();
    g_kernel.ulStartStamp = SysTimeGetMs();
    // CtrlInitRts reports success as 0, while callers of this function get 1 for success and 0 for
    // failure.
    return CtrlInitRts() == 0 ? 1 : 0;
}

int RtsExit()
{
    // Raised before CtrlExitRts, because that function shuts the event module down with EvtExit.
    EvtRaiseSystemEvent(5, 0, 2);
    CtrlExitRts();
    return 1;
}

int32_t CtrlInitRts()
{
    RtsKernelState& k = g_kernel;
    RtsCustomSettings& s = k.settings;
    RtsLogMessage("CtrlInitRts entry\n");

    SysInit();
    CtrlReportStep("SysInit", true);

    // Has to come before everything that reads the settings, such as the retain split, CmInit and
    // the boot project. A failure is reported but does not end the start; only a failing CmInit
    // does.
    int cst = CstInit(&s);
    CtrlReportStep("CstInit", cst != 0);
    dumpSettings(s);

    CtrlClearProjectInfo();

    // The buffer is emptied first and handed to the hook to fill in. Answer 0 means that no name
    // was supplied, and the default name is written.
    std::memset(k.szCfgFile, 0, sizeof k.szCfgFile);
    if (RtsProcessHook(PH_CONFIG_FILE_NAME, reinterpret_cast<uintptr_t>(k.szCfgFile)) == 0)
        std::snprintf(k.szCfgFile, sizeof k.szCfgFile, "%s", "QervRTS.cfg");

    CtrlSetProgramLoaded(0);
    k.byCycleHalt = 0;
    k.byPlcState = RTS_PLC_STOPPED;
    k.ulProgramRetainSize = 0;
    // Shut down once per start of the kernel, not once per process: a
    // kernel started again in the same process (as the tests start it) may
    // be shut down again.
    g_shutdownStarted = false;

    BpInit();
    CtrlClearTaskSupervision();

    // Hides the 12 trailer bytes from the rest of the kernel: a block of 1024 bytes counts as 1012
    // from here on. The size check keeps the unsigned subtraction from wrapping. Without a save
    // type there is no retain memory at all.
    if (s.sRetainSaveType != 0 && s.ulSizeRetain > RTS_RETAIN_TRAILER) {
        s.ulSizeRetain -= RTS_RETAIN_TRAILER;
    } else if (s.sRetainSaveType == 0) {
        RtsLogMessage("No retain memory available\n");
        s.ulSizeRetain = 0;
        s.pbyMemoryRetain = nullptr;
    }

    SrvInit();
    CtrlReportStep("SrvInit", true);
    CltInit();
    CtrlReportStep("CltInit", true);
    // Clients that connected meanwhile are served from here on, with the
    // login configuration in force.
    SrvOpenDispatcher();
    SysCbInit();
    CtrlReportStep("SysLibInit", true);

    if (!CmInit()) {
        CtrlReportStep("CmInit", false);
        return -2;
    }
    CtrlReportStep("CmInit", true);

    // Hooks may replace the configured sizes. This has to follow CmInit, because the realloc
    // functions return 0 without a VM. Answer 0, or the size already set, changes nothing.
    uint32_t code = RtsProcessHook(PH_CODE_SIZE, 0);
    if (code != 0 && code != s.ulSizeCode) {
        s.ulSizeCode = code;
        RtsProcessHook(PH_CODE_SIZE_NEEDED, code);
        CmReallocCodeArea(CM_CODE_BOTH, code);
    }
    uint32_t data = RtsProcessHook(PH_DATA_SIZE, 0);
    if (data != 0 && data != s.ulSizeData) {
        s.ulSizeData = data;
        RtsProcessHook(PH_DATA_SIZE_NEEDED, data);
        CmReallocDataArea(data);
    }

    CtrlReportStep("TskInit", TskInit() != 0);
    RtsProcessHook(PH_AFTER_TSK_INIT, 0);

    // The hook is asked only if the settings do not already suppress the boot project, so it can
    // add the suppression but not lift it.
    if (s.bNoBootProject == 0)
        s.bNoBootProject = RtsProcessHook(PH_NO_BOOT_PROJECT, 0) != 0 ? 1 : 0;

    CtrlAllocExternalRefs();
    CtrlClearErrorLog();
    // Supervision stays off during the load and is switched on below only if a program was loaded.
    CtrlEnableErrorCheck(false);

    bool loaded = CtrlLoadBootProject(s.bNoBootProject);
    if (s.sRetainSaveType & RTS_RETAIN_TASK)
        CtrlStartRetainTask();

    if (loaded) {
        // These calls go straight to the customer layer and bypass the I/O layer. A nonzero
        // power-on answer restores the saved status and reports run state 1; otherwise the program
        // stays as loaded and state 2 is reported. State 0 stands for no program.
        if (CstProcessHook(PH_POWER_ON, 0) != 0) {
            CtrlLoadStatus();
            CstProcessHook(PH_RUN_STATE, 1);
        } else {
            CstProcessHook(PH_RUN_STATE, 2);
            RtsLogMessage("Power on set IEC STOP\r\n");
        }
        CtrlEnableErrorCheck(true);
        // Sized by the program's own retain data plus the trailer: 100 bytes need a buffer of 112.
        // Without a program the configured size is used, so the 1012 bytes from above become 1024
        // again.
        k.ulRetainSaveBufSize = k.ulProgramRetainSize + RTS_RETAIN_TRAILER;
    } else {
        CstProcessHook(PH_RUN_STATE, 0);
        CtrlSetProgramLoaded(0);
        RtsLogMessage("[file = %s, line = %u]load DEFAULT.PRG error!\n", "RtsCtrl", static_cast<unsigned>(__LINE__));
        k.ulRetainSaveBufSize = s.ulSizeRetain + RTS_RETAIN_TRAILER;
    }

    RtsProcessHook(PH_INIT_DONE, 0);
    g_retainSaveBuf.assign(k.ulRetainSaveBufSize, 0);
    RtsLogMessage("Runtime system init done\n");
    return 0;
}

int CtrlExitRts()
{
    RtsKernelState& k = g_kernel;
    RtsCustomSettings& s = k.settings;
    // Read before RtsStop, so that CtrlSaveStatus below records the state from before this stop.
    uint8_t state = k.byPlcState;
    RtsLogMessage("CtrlExitRts entry\n");

    // The stop of the stop service: halted tasks released, event 2, area 2
    // handled as at every stop.
    RtsStop();
    CtrlReportStep("SysExitCommunications", true);
    TskExit();
    CtrlReportStep("TskExit", true);
    CtrlSaveStatus(state);
    CtrlReportStep("CtrlSaveStatus", true);
    CtrlDestroyRetainTask();
    CtrlReportStep("DestroyRetainTask", true);

    // Runs after the retain task is gone, so the two do not save at the same time, and before
    // CmExit gives up the data area.
    if (s.sRetainSaveType & RTS_RETAIN_SAVE_AT_EXIT)
        CtrlSaveRetain();
    s.ulSizeRetain += RTS_RETAIN_TRAILER;
    if (s.sRetainSaveType == 0)
        s.pbyMemoryRetain = nullptr; // the kernel owns no retain block then

    SymExit();
    CtrlReportStep("SymExit", true);
    IoCfgRelease();
    CtrlReportStep("CfgExit", true);
    SrvExit();
    CtrlReportStep("SrvExit", true);
    // Nothing of the program may run on in the memory CmExit frees.
    CtrlUnloadProgram();
    CmExit();
    CtrlReportStep("CmExit", true);

    CtrlSetProgramLoaded(0);
    CtrlReportStep("CtrlSetProgramLoaded", true);
    CtrlSetProgramLoadFinished(0);
    CtrlReportStep("CtrlSetProgramLoadFinished", true);
    CtrlUpdateFunctionPointers();
    CtrlReportStep("CtrlUpdateFunctionPointers", true);

    CtrlReportStep("CstIOExit", true);
    EvtExit();
    CtrlReportStep("EvtExit", true);
    CtrlReportStep("SysLibExit", true);
    CltExit();
    CtrlReportStep("CltExit", true);
    IOItfClaimRetain();
    CtrlReportStep("IOItfExitRetain", true);
    IOItfExit();
    CtrlReportStep("IOItfExit", true);
    CtrlReportStep("CstExit", true);
    CtrlReportStep("ConfigExit", true);
    CtrlReleaseProjectInfo();
    CtrlReportStep("CtrlReleaseProjectInfo", true);
    SysExit();
    CtrlReportStep("SysExit", true);
    UtlGarbageCollector(UTL_GC_EXIT, nullptr, 0);
    CtrlReportStep("UtlGarbageCollector exit", true);

    // Comes after the module exits, which can still read the settings through RtsKernel. The next
    // start has them filled again by CstInit.
    std::memset(&s, 0, sizeof s);
    k.byPlcState = RTS_PLC_EXITED;
    k.byProgramLoaded = 0;
    k.byProgramLoadFinished = 0;
    k.byCycleHalt = 0;
    CtrlClearErrorLog();
    CtrlClearProjectInfo();
    g_retainSaveBuf.clear();
    RtsLogMessage("Runtime system exit done\n");
    return 1;
}

uint32_t CtrlStartShutdownTask()
{
    // The exchange lets only the first caller through; later ones get the invalid handle until
    // CtrlInitRts clears the flag.
    if (g_shutdownStarted.exchange(true))
        return SYS_INVALID_HANDLE;
    return SysTaskCreate("ShutdownTask", 95, 0, 16384, 0, shutdownTaskBody, nullptr);
}

// ---------------------------------------------------------------------------
// Configuration accessors

const char* RtsGetConfigFileName()
{
    // The default also serves callers that ask before CtrlInitRts has filled in the name.
    return g_kernel.szCfgFile[0] ? g_kernel.szCfgFile : "QervRTS.cfg";
}

namespace {

// The customer layer's own provider is asked first when hook 81 says so; it
// answers "not handled" in the simulator.
bool providerHandled(const char* pszSection, const char* pszKey, void* pOut)
{
    // A nonzero answer skips the provider. On 0 it is asked, and any result but 255 counts as
    // handled, with the value taken as already written to pOut.
    if (RtsProcessHook(PH_CONFIG_ACCESS, 0) != 0)
        return false;
    return SysCfgGetValue(pszSection, pszKey, pOut) != 255;
}

} // namespace

// On entry the caller's value is the default for the lookup, so it must be initialised. It is
// replaced only when the lookup succeeds, which is why the file is read into a local first. Of the
// accessors here, this is the one that consults the provider.
int RtsGetConfigInt(const char* pszSection, const char* pszKey, int32_t* plValue)
{
    if (!pszSection || !pszKey || !plValue)
        return 0;
    if (providerHandled(pszSection, pszKey, plValue))
        return 1;
    int32_t value = 0;
    if (!CfgGetInt(RtsGetConfigFileName(), pszSection, pszKey, &value, *plValue))
        return 0;
    *plValue = value;
    return 1;
}

int RtsSetConfigInt(const char* pszSection, const char* pszKey, int32_t lValue)
{
    if (!pszSection || !pszKey)
        return 0;
    return CfgSetInt(RtsGetConfigFileName(), pszSection, pszKey, lValue, 10) ? 1 : 0;
}

int RtsGetConfigData(const char* pszSection, const char* pszKey, uint8_t* pBuffer, uint32_t* pulLength)
{
    if (!pulLength)
        return 0;
    // A missing section or key also sets the length to 0, so the caller does not take its buffer
    // size for the length of data read.
    if (!pszSection || !pszKey) {
        *pulLength = 0;
        return 0;
    }
    return CfgGetData(RtsGetConfigFileName(), pszSection, pszKey, pBuffer, pulLength) ? 1 : 0;
}

int RtsSetConfigData(const char* pszSection, const char* pszKey, const uint8_t* pData, uint32_t ulLength)
{
    // A null data pointer is accepted together with length 0, which stores an empty value.
    if (!pszSection || !pszKey || (!pData && ulLength))
        return 0;
    return CfgSetData(RtsGetConfigFileName(), pszSection, pszKey, pData, ulLength) ? 1 : 0;
}

int RtsGetConfigString(const char* pszSection, const char* pszKey, char* pszBuffer, uint32_t ulSize)
{
    if (!pszSection || !pszKey || !pszBuffer || ulSize == 0)
        return 0;
    // The length goes in as a copy, so the caller learns only success or failure, not the length
    // of the string.
    uint32_t len = ulSize;
    return CfgGetString(RtsGetConfigFileName(), pszSection, pszKey, pszBuffer, &len, nullptr) ? 1 : 0;
}
