#pragma once
// ControllerLink: talks to a controller (or the PLC runtime simulator) with the
// controller service protocol, over TCP or a serial line.
//
// Every export returns a tagEmDelQervErr and never throws. A connection made by
// QervConnectController is used only by the thread that made it, unless another
// thread captures it (QervCaptureConnect / QervReleaseConnect). Records passed
// by pointer belong to the caller; they are packed, little-endian byte blocks
// of the sizes asserted below.
//
// The process needs a QCoreApplication (or QApplication): each connection runs
// its socket in a thread of its own.

#include <ctlproto/Protocol.h>

#include <cstdint>

#if defined(__GNUC__)
#define CTLLINK_EXPORT __attribute__((visibility("default")))
#else
#define CTLLINK_EXPORT
#endif

// Result of every export. A few controller reply codes pass through unchanged
// (a file-write start answered with 113 gives 113, the end of a download or a
// firmware upgrade gives the controller's status as its low byte).
enum tagEmDelQervErr : int {
    QervErr_Done = 0,
    QervErr_FileVerdict0 = 1,        // QervGetFileInfo: the controller's verdict 0..3
    QervErr_FileVerdict1 = 2,
    QervErr_FileVerdict2 = 3,
    QervErr_FileVerdict3 = 4,
    QervErr_Failed = 5,              // no reply in time (link closed), not possible now, refused
    QervErr_NoParameters = 6,        // the connection's per-type parameters were never set
    QervErr_BadAddress = 8,          // empty or malformed IPv4 text, or port above 32767
    QervErr_LinkFailed = 9,          // link cannot be opened, or a step request cannot be written
    QervErr_RequestNotBuilt = 10,    // memory access without item or data
    QervErr_BadReply = 11,           // reply too short, of the wrong length, or non-zero status
    QervErr_BadDataType = 12,        // data type without size, misaligned offset, bit number >= 8
    QervErr_LocalNameTooLong = 13,
    QervErr_NoLocalName = 14,
    QervErr_LocalFileRead = 16,      // local file cannot be read, or a file read brought no data
    QervErr_RemoteNameTooLong = 17,
    QervErr_NoRemoteName = 18,       // also: a delete path without "/"
    QervErr_NullArgument = 22,       // required pointer or length missing; type refused for single items
    QervErr_StepTooLate = 25,        // a step was due more than the exchange time-out after the previous one
    QervErr_DeleteRefused = 26,      // the controller answered a delete with 84
    QervErr_TooManyConnections = 27, // four connections to this address text are open
    QervErr_UnknownHandle = 28,
    QervErr_ConnectionDone = 29,     // capture, release, disconnect done
    QervErr_HandleMismatch = 30,
    QervErr_NotOwner = 31,           // calling thread does not own the connection; lock: access below 6
    QervErr_NotForType = 32,         // not offered for this controller type (or clear kind)
    QervErr_LocalFileWrite = 33,
    QervErr_FileEnd81 = 34,          // file write end answered with 81, 82, 83, 80 (80 also: start with 150)
    QervErr_FileEnd82 = 35,
    QervErr_FileEnd83 = 36,
    QervErr_FileEnd80 = 37,
    QervErr_BadMode = 39,            // connection mode other than 1 or 6
    QervErr_ProgressUnknownHandle = -1,
};

// Controller types; they select frames, layouts and time-outs. The PLC runtime
// simulator speaks type 4.
enum tagEmQervControllerType : int {
    QervCtlType0 = 0,
    QervCtlType1 = 1,
    QervCtlType2 = 2,
    QervCtlType3 = 3,
    QervCtlType4 = 4,
};

// Access level granted at login (copied from the type-4 login reply).
enum enOnlineAccess : int {
    QervAccessNone = 0,
    QervAccessRead = 1,
    QervAccessReadWrite = 2,
    QervAccessFull = 6,
};

// Clear kinds accepted by QervClearController.
enum tagEmQervClearType : int {
    QervClearCustom = 2,
    QervClearUser = 5,
};

// File kind byte carried unchanged by the file requests.
enum tagEmQervTansFileType : int {
    QervFileKindProject = 2,
};

#pragma pack(push, 1)

struct tagVersionInfo {
    char szVersion[20][100];     // zero-terminated lines of the target information
    std::int32_t iCount;         // entries filled
};

struct tagComConfig {
    char szPortName[10];         // zero-terminated, e.g. "ttyS0" (a name below /dev) or "/dev/ttyS0"
    std::int32_t iBaudRate;      // values as QSerialPort takes them
    std::int32_t iDataBits;
    std::int32_t iStopBits;
    std::int32_t iParity;
};

struct tagQueryIPInfo {
    std::uint8_t ucReserved0[2];
    std::uint32_t uiEth1Addr;
    std::uint32_t uiEth1Mask;
    std::uint32_t uiEth1Gateway;
    std::uint8_t ucReserved1[12];
    std::uint32_t uiEth2Addr;
    std::uint32_t uiEth2Mask;
    std::uint32_t uiEth2Gateway;
    std::uint8_t ucReserved2[12];
    std::uint32_t uiResult;
};

struct tagSetIPInfo {
    std::uint8_t ucPorts;        // 1 ETHERNET1, 2 ETHERNET2, 3 both
    std::uint32_t uiEth1Addr;
    std::uint32_t uiEth1Mask;
    std::uint32_t uiEth1Gateway;
    std::uint32_t uiEth2Addr;
    std::uint32_t uiEth2Mask;
    std::uint32_t uiEth2Gateway;
    std::uint8_t ucReserved[8];
    std::uint32_t uiSlot;
};

struct tagSetIPResult {
    std::uint8_t ucReserved[123];
    std::uint32_t uiResult;
};

struct tagRouteEntry {
    std::uint32_t uiDestination;
    std::uint32_t uiGateway;
    std::uint32_t uiMask;
};

struct tagQueryRouteInfo {
    std::uint32_t uiEth1Count;
    tagRouteEntry stEth1[ctlproto::kMaxStaticRoutes];
    std::uint32_t uiEth2Count;
    tagRouteEntry stEth2[ctlproto::kMaxStaticRoutes];
    std::uint32_t uiResult;
};

struct tagSetRouteInfo {
    std::uint8_t ucTables;       // 1 ETHERNET1, 2 ETHERNET2, 3 both
    std::uint32_t uiEth1Count;
    tagRouteEntry stEth1[ctlproto::kMaxStaticRoutes];
    std::uint32_t uiEth2Count;
    tagRouteEntry stEth2[ctlproto::kMaxStaticRoutes];
    std::uint32_t uiSlot;
};

struct tagSetRouteResult {
    std::uint8_t ucReserved;
    std::uint32_t uiResult;
};

struct tagControllerStatusInfo {
    std::uint8_t ucLocal[6];     // master/slave, single/dual, A/B, network, program run, key switch
    std::uint8_t ucPartner[6];   // the same for the partner controller
};

struct tagClearControllerInfo {
    std::uint8_t ucStatusFlag;
    std::uint8_t ucCmdFlag;
    std::uint8_t ucReserved[2];
};

struct CommBoardQueryInfo {
    std::uint8_t ucReserved[2];
    std::uint32_t uiSlotBits;    // bit n: slot n holds a communication board
    std::uint32_t uiResult;
};

#pragma pack(pop)

static_assert(sizeof(tagVersionInfo) == 2004, "tagVersionInfo");
static_assert(sizeof(tagComConfig) == 26, "tagComConfig");
static_assert(sizeof(tagQueryIPInfo) == 54, "tagQueryIPInfo");
static_assert(sizeof(tagSetIPInfo) == 37, "tagSetIPInfo");
static_assert(sizeof(tagSetIPResult) == 127, "tagSetIPResult");
static_assert(sizeof(tagQueryRouteInfo) == 3084, "tagQueryRouteInfo");
static_assert(sizeof(tagSetRouteInfo) == 3085, "tagSetRouteInfo");
static_assert(sizeof(tagSetRouteResult) == 5, "tagSetRouteResult");
static_assert(sizeof(tagControllerStatusInfo) == 12, "tagControllerStatusInfo");
static_assert(sizeof(tagClearControllerInfo) == 4, "tagClearControllerInfo");
static_assert(sizeof(CommBoardQueryInfo) == 10, "CommBoardQueryInfo");

// --- Sessions --------------------------------------------------------------
CTLLINK_EXPORT tagEmDelQervErr QervInitVPOnlienModule();
CTLLINK_EXPORT tagEmDelQervErr QervConnectController(unsigned int& handle, const char* address, short port,
                                                     enOnlineAccess& access, unsigned int mode,
                                                     tagEmQervControllerType type);
CTLLINK_EXPORT tagEmDelQervErr QervDisConnectController(unsigned int handle);
CTLLINK_EXPORT tagEmDelQervErr QervDisConnectControllerCrossThread(unsigned int handle);
CTLLINK_EXPORT tagEmDelQervErr QervCaptureConnect(unsigned int handle);
CTLLINK_EXPORT tagEmDelQervErr QervReleaseConnect(unsigned int handle);

// --- Shared connection (no handle) ----------------------------------------
CTLLINK_EXPORT tagEmDelQervErr QervGetVersion(const char* address, short port, tagVersionInfo* info, bool* locked,
                                              unsigned char* serial, unsigned char* model,
                                              tagEmQervControllerType type);
CTLLINK_EXPORT tagEmDelQervErr QervPSWLock(bool lock, const char* code, const char* address, short port,
                                           enOnlineAccess& access);
CTLLINK_EXPORT tagEmDelQervErr QervComConnectController(tagComConfig config, tagEmQervControllerType type);
CTLLINK_EXPORT tagEmDelQervErr QervComDisConnectController();
CTLLINK_EXPORT tagEmDelQervErr QervComGetVersion(tagComConfig config, tagVersionInfo* info, bool* locked,
                                                 unsigned char* serial, tagEmQervControllerType type);

// --- Settings ---------------------------------------------------------------
// How long every following request waits for its reply, process-wide, in ms;
// 0 (the start value) takes the controller type's wait. The download-done
// step of a project download keeps its own, longer wait.
CTLLINK_EXPORT tagEmDelQervErr QervSetReplyWait(unsigned int ms);

// --- Files, download, upgrade ----------------------------------------------
// The largest file a transfer moves: it is held whole in memory on its way
// (the local file of a write, the data of a read). A larger local file is
// refused with QervErr_LocalFileRead before anything is sent; a read whose
// data would grow beyond it ends with QervErr_Failed and writes no file.
constexpr long long kQervMaxTransferBytes = 1LL << 30;
CTLLINK_EXPORT tagEmDelQervErr QervTransFile(unsigned int handle, const char* local, const char* remote,
                                             tagEmQervTansFileType kind);
CTLLINK_EXPORT tagEmDelQervErr QervReadFile(unsigned int handle, const char* remote, const char* local,
                                            tagEmQervTansFileType kind);
CTLLINK_EXPORT tagEmDelQervErr QervGetFileInfo(unsigned int handle, const char* local, const char* remote);
CTLLINK_EXPORT tagEmDelQervErr QervDeleteFile(unsigned int handle, const char* remote);
CTLLINK_EXPORT tagEmDelQervErr QervProjectDownload(unsigned int handle, const char* folder, const char* file);
CTLLINK_EXPORT tagEmDelQervErr QervGetTransferProcess(unsigned int handle, unsigned int* percent);
CTLLINK_EXPORT tagEmDelQervErr QervResetTransInfo();
CTLLINK_EXPORT tagEmDelQervErr QervUpgradeStart(unsigned int handle);
CTLLINK_EXPORT tagEmDelQervErr QervUpgradeDone(unsigned int handle);

// --- Controller settings and state -----------------------------------------
CTLLINK_EXPORT tagEmDelQervErr QervQueryControllerIP(unsigned int handle, unsigned char slot, tagQueryIPInfo* info);
CTLLINK_EXPORT tagEmDelQervErr QervSetControllerIP(unsigned int handle, tagSetIPInfo* info, tagSetIPResult* result);
CTLLINK_EXPORT tagEmDelQervErr QervQueryControllerRoute(unsigned int handle, unsigned char slot,
                                                        tagQueryRouteInfo* info);
CTLLINK_EXPORT tagEmDelQervErr QervSetControllerRoute(unsigned int handle, tagSetRouteInfo* info,
                                                      tagSetRouteResult* result);
CTLLINK_EXPORT tagEmDelQervErr QervQueryControllerStatus(unsigned int handle, tagControllerStatusInfo* info);
CTLLINK_EXPORT tagEmDelQervErr QervClearControllerStatus(unsigned int handle, tagClearControllerInfo* info);
CTLLINK_EXPORT tagEmDelQervErr QervQuerySlotPosition(unsigned int handle, CommBoardQueryInfo* info);
CTLLINK_EXPORT tagEmDelQervErr QervSetControllerTime(unsigned int handle, unsigned int seconds, int zone);
CTLLINK_EXPORT tagEmDelQervErr QervStopController(unsigned int handle, unsigned char value);
CTLLINK_EXPORT tagEmDelQervErr QervStartController(unsigned int handle, unsigned char value);
CTLLINK_EXPORT tagEmDelQervErr QervClearController(unsigned int handle, tagEmQervClearType kind);
CTLLINK_EXPORT tagEmDelQervErr QervWriteReadData(unsigned int handle, unsigned int length, void* request,
                                                 unsigned int& replyLength, void* reply);

// --- Controller memory -----------------------------------------------------
CTLLINK_EXPORT tagEmDelQervErr QervWritVPBitVar(unsigned int handle, char area, unsigned int byteOffset,
                                                unsigned char bit, void* value);
CTLLINK_EXPORT tagEmDelQervErr QervReadVpBitVar(unsigned int handle, char area, unsigned int byteOffset,
                                                unsigned char bit, void* value);
CTLLINK_EXPORT tagEmDelQervErr QervWriteVpVar(unsigned int handle, char area, unsigned int offset, char dataType,
                                              void* value);
CTLLINK_EXPORT tagEmDelQervErr QervReadVpVar(unsigned int handle, char area, unsigned int offset, char dataType,
                                             void* value);
CTLLINK_EXPORT tagEmDelQervErr QervWriteVpBuffVar(unsigned int handle, char area, unsigned int offset,
                                                  unsigned int length, void* data);
CTLLINK_EXPORT tagEmDelQervErr QervReadVpBuffVar(unsigned int handle, char area, unsigned int offset,
                                                 unsigned int length, void* data);

// --- Byte order helpers ----------------------------------------------------
CTLLINK_EXPORT unsigned short Endiantrans16(unsigned short value);
CTLLINK_EXPORT unsigned int Endiantrans32(unsigned int value);
CTLLINK_EXPORT float Endiantrans32f(float value);
CTLLINK_EXPORT double Endiantrans64(double value);
