#include "plcvm/isa/Natives.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace plc::isa {
namespace {

// Argument letters: b U8, h I16, H U16, i I32, u U32, f F32, d F64, l I64,
// L U64, a Addr, t Text, B Buf, n Inst, x Fidx. `size` belongs to the one
// Buf or Inst argument of a row.
struct Row {
    const char* name;
    NativeTable table;
    int position;
    ResultKind result;
    const char* args;
    uint32_t size;
};

using T = NativeTable;
using R = ResultKind;

// Instance sizes are the byte extents of the standard block layouts.
const Row kRows[] = {
    {"__nothing", T::Internal, 0, R::Void, "", 0},
    {"SysTimeGetMs", T::Internal, 1, R::U32, "", 0},

    // Customer table.
    {"CstDummy", T::Customer, 0, R::Void, "", 0},
    {"DIVIDE_BY_0", T::Customer, 1, R::U8, "", 0},
    {"Get_TIME", T::Customer, 2, R::U32, "", 0},
    {"OUTPUT_BIT", T::Customer, 3, R::U32, "u", 0},
    {"GetRTC", T::Customer, 4, R::Void, "", 0},
    {"SetRTC", T::Customer, 5, R::Void, "", 0},
    {"GENERATE_CRC", T::Customer, 6, R::Void, "", 0},
    {"MOVE_BLOCK", T::Customer, 7, R::Addr, "n", 15},
    {"RAND", T::Customer, 8, R::Addr, "n", 24},
    {"GetDpsInAndOutAddr", T::Customer, 9, R::U8, "", 0},
    {"GetDpsID", T::Customer, 10, R::U32, "", 0},
    {"GetMoudleID", T::Customer, 11, R::U32, "", 0},
    {"SetModuleSN", T::Customer, 12, R::Addr, "n", 11},
    {"SetEthMAC", T::Customer, 13, R::Void, "", 0},
    {"GetEthMAC", T::Customer, 14, R::Void, "", 0},
    {"SetBoardType", T::Customer, 15, R::Void, "", 0},
    {"GetBoardType", T::Customer, 16, R::Void, "", 0},
    {"StopClearWDG", T::Customer, 17, R::Addr, "n", 5},
    {"CheckLED", T::Customer, 18, R::Addr, "n", 8},
    {"GetCpuVern", T::Customer, 19, R::Addr, "n", 24},
    {"SetModuleNet", T::Customer, 20, R::U32, "n", 7},
    {"GetModuleNetStatus", T::Customer, 21, R::Void, "", 0},
    {"MasterSwitchToSlave", T::Customer, 22, R::Void, "n", 6},
    {"TV_SETPARAMETER_COM1", T::Customer, 23, R::Void, "", 0},
    {"TV_SEND_COM1", T::Customer, 24, R::Void, "", 0},
    {"TV_RECEIVE_COM1", T::Customer, 25, R::Void, "", 0},
    {"GetComModuleVern", T::Customer, 26, R::Addr, "n", 6},
    {"COMConfig", T::Customer, 27, R::Void, "", 0},
    {"COMSendConfig", T::Customer, 28, R::Void, "", 0},
    {"COMSend", T::Customer, 29, R::Void, "", 0},
    {"COMRecvConfig", T::Customer, 30, R::Void, "", 0},
    {"COMRecv", T::Customer, 31, R::Void, "", 0},
    {"COMRecvReset", T::Customer, 32, R::Void, "", 0},
    {"sysClearSOE", T::Customer, 33, R::Void, "", 0},
    {"sysGetCPUSoeDiagInfo", T::Customer, 34, R::Void, "", 0},
    {"sysReadSOE", T::Customer, 35, R::Void, "", 0},
    {"sysChangeUTCtime", T::Customer, 36, R::Void, "", 0},

    // IEC library table.
    {"real_add", T::Iec, 0, R::F32, "ff", 0},
    {"real_sub", T::Iec, 1, R::F32, "ff", 0},
    {"real_mul", T::Iec, 2, R::F32, "ff", 0},
    {"real_div", T::Iec, 3, R::F32, "ff", 0},
    {"real_eq", T::Iec, 4, R::U8, "ff", 0},
    {"real_ne", T::Iec, 5, R::U8, "ff", 0},
    {"real_lt", T::Iec, 6, R::U8, "ff", 0},
    {"real_le", T::Iec, 7, R::U8, "ff", 0},
    {"real_gt", T::Iec, 8, R::U8, "ff", 0},
    {"real_ge", T::Iec, 9, R::U8, "ff", 0},
    {"real_to_long", T::Iec, 10, R::I32, "f", 0},
    {"real_to_dword", T::Iec, 11, R::U32, "f", 0},
    {"long_to_real", T::Iec, 12, R::F32, "i", 0},
    {"ulong_to_real", T::Iec, 13, R::F32, "u", 0},
    {"SIN", T::Iec, 14, R::F64, "d", 0},
    {"COS", T::Iec, 15, R::F64, "d", 0},
    {"TAN", T::Iec, 16, R::F64, "d", 0},
    {"ACOS", T::Iec, 17, R::F64, "d", 0},
    {"ASIN", T::Iec, 18, R::F64, "d", 0},
    {"ATAN", T::Iec, 19, R::F64, "d", 0},
    {"EXP", T::Iec, 20, R::F64, "d", 0},
    {"EXPT", T::Iec, 21, R::F64, "dd", 0},
    {"LN", T::Iec, 22, R::F64, "d", 0},
    {"LOG", T::Iec, 23, R::F64, "d", 0},
    {"ABS", T::Iec, 24, R::F64, "d", 0},
    {"SQRT", T::Iec, 25, R::F64, "d", 0},
    {"CONCAT", T::Iec, 26, R::Addr, "tt", 0},
    {"CTD", T::Iec, 27, R::Void, "n", 10},
    {"CTD_DINT", T::Iec, 28, R::Void, "n", 16},
    {"CTD_UDINT", T::Iec, 29, R::Void, "n", 16},
    {"CTDinit", T::Iec, 30, R::U32, "nu", 10},
    {"CTU", T::Iec, 31, R::Void, "n", 10},
    {"CTU_DINT", T::Iec, 32, R::Void, "n", 16},
    {"CTU_UDINT", T::Iec, 33, R::Void, "n", 16},
    {"CTUinit", T::Iec, 34, R::U32, "nu", 10},
    {"CTUD", T::Iec, 35, R::Void, "n", 12},
    {"CTUD_DINT", T::Iec, 36, R::Void, "n", 20},
    {"CTUD_UDINT", T::Iec, 37, R::Void, "n", 20},
    {"CTUDinit", T::Iec, 38, R::U32, "nu", 12},
    {"DELETE", T::Iec, 39, R::Addr, "thh", 0},
    {"F_TRIG", T::Iec, 40, R::Void, "n", 3},
    {"F_TRIGinit", T::Iec, 41, R::U32, "nu", 3},
    {"FIND", T::Iec, 42, R::I16, "tt", 0},
    {"INSERT", T::Iec, 43, R::Addr, "tth", 0},
    {"LEFT", T::Iec, 44, R::Addr, "th", 0},
    {"LEN", T::Iec, 45, R::I16, "t", 0},
    {"LIMIT", T::Iec, 46, R::I16, "hhh", 0},
    {"MID", T::Iec, 47, R::Addr, "thh", 0},
    {"R_TRIG", T::Iec, 48, R::Void, "n", 3},
    {"R_TRIGinit", T::Iec, 49, R::U32, "nu", 3},
    {"REPLACE", T::Iec, 50, R::Addr, "tthh", 0},
    {"RIGHT", T::Iec, 51, R::Addr, "th", 0},
    {"RS", T::Iec, 52, R::Void, "n", 3},
    {"RSinit", T::Iec, 53, R::U32, "nu", 3},
    {"SEMA", T::Iec, 54, R::Void, "n", 4},
    {"SEMAinit", T::Iec, 55, R::U32, "nu", 4},
    {"SR", T::Iec, 56, R::Void, "n", 3},
    {"SRinit", T::Iec, 57, R::U32, "nu", 3},
    {"TOF", T::Iec, 58, R::Void, "n", 24},
    {"TOFinit", T::Iec, 59, R::U32, "nu", 24},
    {"TON", T::Iec, 60, R::Void, "n", 24},
    {"TONinit", T::Iec, 61, R::U32, "nu", 24},
    {"TP", T::Iec, 62, R::Void, "n", 20},
    {"TPinit", T::Iec, 63, R::U32, "nu", 20},
    {"TONR", T::Iec, 64, R::Void, "n", 28},
    {"TONRinit", T::Iec, 65, R::U32, "nu", 28},
    {"RTC", T::Iec, 66, R::Void, "n", 24},
    {"RTCinit", T::Iec, 67, R::U32, "nu", 24},
    {"STRING_TO_REAL", T::Iec, 68, R::F64, "tu", 0},
    // Text buffers of the conversions are STRING(80) buffers: 81 bytes.
    {"REAL_TO_STRING", T::Iec, 69, R::Addr, "duB", 81},
    {"STRING_TO_SIMPLE", T::Iec, 70, R::U32, "tu", 0},
    {"SIMPLE_TO_STRING", T::Iec, 71, R::Addr, "uuB", 81},
    {"signed_div", T::Iec, 72, R::I32, "ii", 0},
    {"unsigned_div", T::Iec, 73, R::U32, "uu", 0},
    {"real_trunc", T::Iec, 74, R::I32, "f", 0},
    {"signed_mod", T::Iec, 75, R::I32, "ii", 0},
    {"unsigned_mod", T::Iec, 76, R::U32, "uu", 0},
    {"float_tan", T::Iec, 77, R::F32, "f", 0},
    {"float_sin", T::Iec, 78, R::F32, "f", 0},
    {"float_cos", T::Iec, 79, R::F32, "f", 0},
    {"float_atan", T::Iec, 80, R::F32, "f", 0},
    {"float_asin", T::Iec, 81, R::F32, "f", 0},
    {"float_acos", T::Iec, 82, R::F32, "f", 0},
    {"float_ln", T::Iec, 83, R::F32, "f", 0},
    {"float_log", T::Iec, 84, R::F32, "f", 0},
    {"float_exp", T::Iec, 85, R::F32, "f", 0},
    {"float_expt", T::Iec, 86, R::F32, "ff", 0},
    {"float_sqrt", T::Iec, 87, R::F32, "f", 0},
    {"float_abs", T::Iec, 88, R::F32, "f", 0},
    {"FloatPow", T::Iec, 89, R::F32, "fi", 0},
    {"float_to_string", T::Iec, 90, R::Addr, "f", 0},
    {"string_to_float", T::Iec, 91, R::F32, "t", 0},
    {"float_to_dword", T::Iec, 92, R::U32, "f", 0},
    {"Gettime", T::Iec, 93, R::U32, "", 0},
    {"IsActiveBreakPoint", T::Iec, 94, R::U8, "hh", 0},
    {"DebugMonitor", T::Iec, 95, R::Void, "uu", 0},
    {"DebugPrint", T::Iec, 96, R::Void, "", 0},
    {"OperationCallStack", T::Iec, 97, R::U8, "hhauu", 0},
    {"STRING_TO_SIMPLE_64", T::Iec, 98, R::U64, "tu", 0},
    {"SIMPLE_TO_STRING_64", T::Iec, 99, R::Addr, "LuB", 81},

    // System table. Records that program code passes are plain structures
    // of its data: file time 12 bytes, serial settings 24 and 32, socket
    // address 16, linger 4, socket set 4 + 64, time value 8, task information
    // 14 + 81, directory information 20, project information 4 + 5 x 256.
    {"STARTPLCPROGRAM", T::System, 0, R::U8, "", 0},
    {"STOPPLCPROGRAM", T::System, 1, R::U8, "", 0},
    {"RESETPLCPROGRAM", T::System, 2, R::U8, "", 0},
    {"SHUTDOWNPLC", T::System, 3, R::U8, "", 0},
    {"SAVERETAINS", T::System, 4, R::I32, "t", 0},
    {"RESTORERETAINS", T::System, 5, R::I32, "t", 0},
    {"GETPLCLOAD", T::System, 6, R::U32, "", 0},
    {"ENABLESCHEDULING", T::System, 7, R::U32, "", 0},
    {"WDGENABLE", T::System, 8, R::U8, "but", 0},
    {"FILEOPEN", T::System, 9, R::U32, "tt", 0},
    {"FILECLOSE", T::System, 10, R::U8, "u", 0},
    {"FILEREAD", T::System, 11, R::U32, "uau", 0},
    {"FILEWRITE", T::System, 12, R::U32, "uau", 0},
    {"FILEDELETE", T::System, 13, R::U8, "t", 0},
    {"FILEDELETBYHANDLE", T::System, 14, R::U8, "u", 0},
    {"FILERENAME", T::System, 15, R::U8, "tt", 0},
    {"FILESETPOS", T::System, 16, R::U8, "uu", 0},
    {"FILEGETPOS", T::System, 17, R::U32, "u", 0},
    {"FILEGETSIZE", T::System, 18, R::U32, "t", 0},
    {"FILEGETSIZEBYHANDLE", T::System, 19, R::U32, "u", 0},
    {"FILEGETTIME", T::System, 20, R::U8, "tB", 12},
    {"FILETIMEINIT", T::System, 21, R::U32, "Bu", 12},
    {"FILEEOF", T::System, 22, R::U8, "u", 0},
    {"FILECOPY", T::System, 23, R::U32, "tt", 0},
    {"FILEFLUSH", T::System, 24, R::U8, "u", 0},
    {"FILEGETNAME", T::System, 25, R::U8, "", 0},
    {"FILEGETPATH", T::System, 26, R::U8, "", 0},
    {"FILEGETSTATUS", T::System, 27, R::U8, "", 0},
    {"FILETRUNCATE", T::System, 28, R::U32, "", 0},
    {"COMOPEN", T::System, 29, R::I32, "", 0},
    {"COMSETSETTINGS", T::System, 30, R::U32, "", 0},
    {"COMCLOSE", T::System, 31, R::U8, "", 0},
    {"COMREAD", T::System, 32, R::I32, "", 0},
    {"COMWRITE", T::System, 33, R::I32, "", 0},
    {"COMSETTINGSINIT", T::System, 34, R::U32, "Bu", 24},
    {"COMSETTINGSEXinit", T::System, 35, R::U32, "Bu", 32},
    {"COMSETSETTINGSEX", T::System, 36, R::U8, "", 0},
    {"RTCGETTIME", T::System, 37, R::U32, "", 0},
    {"RTCSETTIME", T::System, 38, R::U8, "", 0},
    {"RTCCHECKBATTERY", T::System, 39, R::U8, "", 0},
    {"RTCGETHOURMODE", T::System, 40, R::U8, "", 0},
    {"SHMOPEN", T::System, 41, R::Addr, "tua", 0},
    {"SHMCLOSE", T::System, 42, R::I32, "a", 0},
    {"SHMREAD", T::System, 43, R::U32, "auau", 0},
    {"SHMWRITE", T::System, 44, R::U32, "auau", 0},
    {"PORTIN", T::System, 45, R::U8, "a", 0},
    {"PORTINW", T::System, 46, R::U16, "a", 0},
    {"PORTIND", T::System, 47, R::U32, "a", 0},
    {"PORTOUT", T::System, 48, R::U8, "au", 0},
    {"PORTOUTW", T::System, 49, R::U8, "au", 0},
    {"PORTOUTD", T::System, 50, R::U8, "au", 0},
    {"MEMALLOC", T::System, 51, R::Addr, "u", 0},
    {"MEMFREE", T::System, 52, R::U8, "au", 0},
    {"MEMCPY", T::System, 53, R::Addr, "aau", 0},
    {"MEMMOVE", T::System, 54, R::Addr, "aau", 0},
    {"MEMCMP", T::System, 55, R::I32, "aau", 0},
    {"MEMSET", T::System, 56, R::Addr, "auu", 0},
    {"MEMSWAP", T::System, 57, R::U8, "auu", 0},
    {"SYSDATACOPYTOQ", T::System, 58, R::Addr, "aau", 0},
    {"SYSDATACOPYFROMI", T::System, 59, R::Addr, "aau", 0},
    {"STRMEMCPY", T::System, 60, R::U32, "atu", 0},
    {"STRCMP", T::System, 61, R::I32, "tt", 0},
    {"STR_LEN", T::System, 62, R::U32, "t", 0},
    {"STR_LEFT", T::System, 63, R::U8, "thB", 129},
    {"STR_RIGHT", T::System, 64, R::U8, "thB", 129},
    {"STR_CONCAT", T::System, 65, R::U8, "ttB", 129},
    {"STR_DELETE", T::System, 66, R::U8, "thhB", 129},
    {"STR_INSERT", T::System, 67, R::U8, "tthB", 129},
    {"STR_MID", T::System, 68, R::U8, "thhB", 129},
    {"STR_REPLACE", T::System, 69, R::U8, "tthhB", 129},
    {"STR_FIND", T::System, 70, R::U16, "tt", 0},
    {"SOCKCREATE", T::System, 71, R::I32, "iii", 0},
    {"SOCKCLOSE", T::System, 72, R::U8, "i", 0},
    {"SOCKSETOPTION", T::System, 73, R::U8, "iiiau", 0},
    {"SOCKGETOPTION", T::System, 74, R::U8, "iiiaa", 0},
    {"SOCKBIND", T::System, 75, R::U8, "iBu", 16},
    {"SOCKGETHOSTNAME", T::System, 76, R::U8, "au", 0},
    {"SOCKGETHOSTBYNAME", T::System, 77, R::U32, "t", 0},
    {"SOCKINETNTOA", T::System, 78, R::U8, "uau", 0},
    {"SOCKINETADDR", T::System, 79, R::U32, "t", 0},
    {"SOCKHTONS", T::System, 80, R::U16, "u", 0},
    {"SOCKHTONL", T::System, 81, R::U32, "u", 0},
    {"SOCKNTOHS", T::System, 82, R::U16, "u", 0},
    {"SOCKNTOHL", T::System, 83, R::U32, "u", 0},
    {"SOCKLISTEN", T::System, 84, R::U8, "ii", 0},
    {"SOCKACCEPT", T::System, 85, R::I32, "iBa", 16},
    {"SOCKSETIPADDRESS", T::System, 86, R::U32, "", 0},
    {"SOCKCONNECT", T::System, 87, R::U8, "iBu", 16},
    {"SOCKSELECT", T::System, 88, R::I32, "uaaaa", 0},
    {"SOCKSHUTDOWN", T::System, 89, R::U8, "ii", 0},
    {"SOCKIOCTL", T::System, 90, R::U8, "iua", 0},
    {"SOCKRECV", T::System, 91, R::I32, "iaui", 0},
    {"SOCKSEND", T::System, 92, R::I32, "iaui", 0},
    {"SOCKRECVFROM", T::System, 93, R::I32, "iauiB", 16},
    {"SOCKSENDTO", T::System, 94, R::I32, "iauiB", 16},
    {"INADDRINIT", T::System, 95, R::U32, "Bu", 4},
    {"SOCKADDRESSINIT", T::System, 96, R::U32, "Bu", 16},
    {"SOCKET_LINGERINIT", T::System, 97, R::U32, "Bu", 4},
    {"SOCKET_FD_SETINIT", T::System, 98, R::U32, "Bu", 68},
    {"SOCKET_TIMEVALINIT", T::System, 99, R::U32, "Bu", 8},
    {"TIMEDELAYMS", T::System, 100, R::Void, "u", 0},
    {"TIMEDELAYUS", T::System, 101, R::Void, "u", 0},
    {"TIMEDELAYNS", T::System, 102, R::Void, "u", 0},
    {"TIMEGETMS", T::System, 103, R::U32, "", 0},
    {"TIMEGETUS", T::System, 104, R::U32, "", 0},
    {"TIMEGETNS", T::System, 105, R::U32, "", 0},
    {"TIMEGETTICKCNT", T::System, 106, R::U32, "", 0},
    {"SYSEVENTCREATE", T::System, 107, R::U32, "t", 0},
    {"SYSEVENTDELETE", T::System, 108, R::U8, "u", 0},
    {"SYSEVENTSET", T::System, 109, R::U8, "u", 0},
    {"SYSEVENTWAIT", T::System, 110, R::U8, "uu", 0},
    {"SEMCREATE", T::System, 111, R::U32, "", 0},
    {"SEMDELETE", T::System, 112, R::U8, "u", 0},
    {"SEMTRY", T::System, 113, R::U8, "u", 0},
    {"SEMENTER", T::System, 114, R::U8, "u", 0},
    {"SEMLEAVE", T::System, 115, R::U8, "u", 0},
    {"RWLCREATE", T::System, 116, R::U32, "", 0},
    {"RWLDELETE", T::System, 117, R::U8, "", 0},
    {"RWLREADLOCK", T::System, 118, R::U8, "", 0},
    {"RWLREADLOCKTRY", T::System, 119, R::U8, "", 0},
    {"RWLWRITELOCK", T::System, 120, R::U8, "", 0},
    {"RWLWRITELOCKTRY", T::System, 121, R::U8, "", 0},
    {"RWLUNLOCK", T::System, 122, R::U8, "", 0},
    {"TASKCREATE", T::System, 123, R::U32, "tuuuuu", 0},
    {"TASKDESTROY", T::System, 124, R::U8, "u", 0},
    {"TASKSUSPEND", T::System, 125, R::U8, "u", 0},
    {"TASKRESUME", T::System, 126, R::U8, "u", 0},
    {"TASKEND", T::System, 127, R::U8, "u", 0},
    {"TASKSLEEP", T::System, 128, R::Void, "u", 0},
    {"TASKCPULOCK", T::System, 129, R::U8, "", 0},
    {"TASKCPUUNLOCK", T::System, 130, R::U8, "", 0},
    {"TASKGETCURRENT", T::System, 131, R::U32, "", 0},
    {"TASKSETPRIORITY", T::System, 132, R::U8, "uu", 0},
    {"TASKGETPRIORITY", T::System, 133, R::U8, "u", 0},
    {"TASKGETINFO", T::System, 134, R::U8, "uB", 95},
    {"TASKINFOINIT", T::System, 135, R::U32, "Bu", 95},
    {"SYSCALLBACKREGISTER", T::System, 136, R::U8, "xu", 0},
    {"SYSCALLBACKUNREGISTER", T::System, 137, R::U8, "xu", 0},
    {"SYSINSTALLINTHANDLER", T::System, 138, R::U8, "", 0},
    {"SYSREMOVEINTHANDLER", T::System, 139, R::U8, "", 0},
    {"SYSIECGETFCTPOINTER", T::System, 140, R::Addr, "x", 0},
    {"DIRECTORY_INFOinit", T::System, 141, R::U32, "Bu", 20},
    {"SYSDIROPEN", T::System, 142, R::U32, "t", 0},
    {"SYSDIRREAD", T::System, 143, R::U8, "uaB", 20},
    {"SYSDIRCREATE", T::System, 144, R::U8, "t", 0},
    {"SYSDIRREMOVE", T::System, 145, R::U8, "t", 0},
    {"SYSDIRRENAME", T::System, 146, R::U8, "tt", 0},
    {"SYSGETPROJECTINFO", T::System, 147, R::U8, "B", 1284},
    {"PROJECT_INFOINIT", T::System, 148, R::U32, "Bu", 1284},
    {"SYSEXECUTECOMMAND", T::System, 149, R::U32, "", 0},
    {"SYSCREATEPROCESS", T::System, 150, R::U32, "", 0},
};

ArgKind argKind(char c)
{
    switch (c) {
    case 'b': return ArgKind::U8;
    case 'h': return ArgKind::I16;
    case 'H': return ArgKind::U16;
    case 'i': return ArgKind::I32;
    case 'f': return ArgKind::F32;
    case 'd': return ArgKind::F64;
    case 'l': return ArgKind::I64;
    case 'L': return ArgKind::U64;
    case 'a': return ArgKind::Addr;
    case 't': return ArgKind::Text;
    case 'B': return ArgKind::Buf;
    case 'n': return ArgKind::Inst;
    case 'x': return ArgKind::Fidx;
    default: return ArgKind::U32;
    }
}

std::vector<NativeSignature> build()
{
    std::vector<NativeSignature> out;
    for (const Row& r : kRows) {
        NativeSignature s;
        s.name = r.name;
        s.table = r.table;
        s.position = static_cast<uint16_t>(r.position);
        s.result = r.result;
        for (const char* p = r.args; *p; ++p) {
            NativeArgSpec a;
            a.kind = argKind(*p);
            if (a.kind == ArgKind::Buf || a.kind == ArgKind::Inst)
                a.size = r.size;
            s.args.push_back(a);
        }
        out.push_back(std::move(s));
    }
    return out;
}

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

const std::vector<NativeSignature>& nativeSignatures()
{
    static const std::vector<NativeSignature> rows = build();
    return rows;
}

std::vector<int> nameTableRows(NativeTable table)
{
    const auto& rows = nativeSignatures();
    std::vector<int> out;
    for (int i = 0; i < int(rows.size()); ++i)
        if (rows[i].table == table)
            out.push_back(i);
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) { return rows[a].position < rows[b].position; });
    return out;
}

int findNative(const std::string& name)
{
    // Every call a compile emits looks its callee up: the search order
    // (customer, IEC, then system table, each by position, the first of a
    // name winning) is taken once into an index by the lower-cased name.
    static const std::unordered_map<std::string, int> index = [] {
        const auto& rows = nativeSignatures();
        std::unordered_map<std::string, int> byName;
        for (NativeTable t : {NativeTable::Customer, NativeTable::Iec, NativeTable::System})
            for (int i : nameTableRows(t))
                byName.emplace(lowerCase(rows[i].name), i);
        return byName;
    }();
    const auto it = index.find(lowerCase(name));
    return it == index.end() ? -1 : it->second;
}

int nativeRow(const std::string& name)
{
    const auto& rows = nativeSignatures();
    for (int i = 0; i < int(rows.size()); ++i)
        if (rows[i].name == name)
            return i;
    return -1;
}

uint32_t argSlotSize(ArgKind k)
{
    return (k == ArgKind::F64 || k == ArgKind::I64 || k == ArgKind::U64) ? 8 : 4;
}

uint32_t argBytes(const NativeSignature& s)
{
    uint32_t n = 0;
    for (const NativeArgSpec& a : s.args)
        n += argSlotSize(a.kind);
    return n;
}

} // namespace plc::isa
