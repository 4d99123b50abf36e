#pragma once
// Service numbers of the controller protocol that the online container uses,
// and the online states it reports beyond idle/simulator/controller.

#include <QtGlobal>

namespace vp::online {

namespace Service {
constexpr quint16 Logout = 0x0101;
constexpr quint16 ReadIdentity = 0x0201;
constexpr quint16 DownloadDone = 0x0209;
constexpr quint16 FileWriteStart = 0x0305;
constexpr quint16 FileWriteCont = 0x0306;
constexpr quint16 FileTransferDone = 0x0307;
constexpr quint16 CheckBootFile = 0x0308;
constexpr quint16 FileReadStart = 0x0309;
constexpr quint16 FileReadCont = 0x030A;
constexpr quint16 DefineVarList = 0x0401;
constexpr quint16 ReadVarList = 0x0402;
constexpr quint16 WriteVar = 0x0403;
constexpr quint16 ReadForceList = 0x0404;
constexpr quint16 ForceVariables = 0x0405;
constexpr quint16 ReleaseVariables = 0x0406;
constexpr quint16 Start = 0x0407;
constexpr quint16 Stop = 0x0408;
constexpr quint16 Suspend = 0x0409;
constexpr quint16 WarmReset = 0x040A;
constexpr quint16 ColdReset = 0x040B;
constexpr quint16 HotReset = 0x040C;
constexpr quint16 SetBreakpoints = 0x040E;
constexpr quint16 DeleteBreakpoints = 0x040F;
constexpr quint16 EnableBreakpoints = 0x0411;
constexpr quint16 DebugOn = 0x0412;
constexpr quint16 DebugOff = 0x0413;
constexpr quint16 CallStack = 0x0414;
constexpr quint16 StepIn = 0x0415;
constexpr quint16 StepOut = 0x0416;
constexpr quint16 StepOver = 0x0417;
constexpr quint16 Continue = 0x0418;
constexpr quint16 ClearController = 0x0801;
}  // namespace Service

// States while the container works without being online (GetOnlineState
// answers them; the workbench reads any value other than 0..4 as busy).
namespace BusyState {
constexpr int Downloading = 5;  // a download to the controller runs
constexpr int Session = 6;      // a short connection for one operation while offline
}  // namespace BusyState

// PLC states in the read-list reply.
namespace PlcState {
constexpr quint16 Running = 0;
constexpr quint16 Stopped = 1;
constexpr quint16 Halted = 2;
}  // namespace PlcState

// The flag of the clear-controller request: stop the program and clear it.
constexpr quint8 kClearProgramFlag = 2;
// Remote names of the boot project and its symbol file.
constexpr const char* kBootFileName = "DEFAULT.PRG";
constexpr const char* kSymbolFileName = "DOWNLOAD.SDB";
// Remote name under which the user project travels (ours).
constexpr const char* kUserProjectName = "USERPRJ.VPK";

}  // namespace vp::online
