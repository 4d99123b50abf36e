#pragma once
// Service numbers of the controller protocol that the online container uses
// (the protocol layer's, under the names the container uses),
// and the online states it reports beyond idle/simulator/controller.

#include <ctlproto/Protocol.h>

#include <QtGlobal>

namespace vp::online {

namespace Service {
constexpr quint16 Logout = ctlproto::service::Logout;
constexpr quint16 ReadIdentity = ctlproto::service::ReadIdentity;
constexpr quint16 Download = ctlproto::service::Download;
constexpr quint16 OnlineChange = ctlproto::service::OnlineChange;
constexpr quint16 DownloadTaskConfig = ctlproto::service::DownloadTaskConfig;
constexpr quint16 DownloadIoDescription = ctlproto::service::DownloadIoDescription;
constexpr quint16 DownloadProjectInfo = ctlproto::service::DownloadProjectInfo;
constexpr quint16 DefineIoConfig = ctlproto::service::DefineIoConfig;
constexpr quint16 DownloadDone = ctlproto::service::DownloadDone;
constexpr quint16 FileWriteStart = ctlproto::service::FileWriteStart;
constexpr quint16 FileWriteCont = ctlproto::service::FileWriteCont;
constexpr quint16 FileTransferDone = ctlproto::service::FileTransferDone;
constexpr quint16 CheckBootFile = ctlproto::service::CheckBootFile;
constexpr quint16 FileReadStart = ctlproto::service::FileReadStart;
constexpr quint16 FileReadCont = ctlproto::service::FileReadCont;
constexpr quint16 DefineVarList = ctlproto::service::DefineVarList;
constexpr quint16 ReadVarList = ctlproto::service::ReadVarList;
constexpr quint16 WriteVar = ctlproto::service::WriteVar;
constexpr quint16 ReadForceList = ctlproto::service::ReadForceList;
constexpr quint16 ForceVariables = ctlproto::service::ForceVariables;
constexpr quint16 ReleaseVariables = ctlproto::service::ReleaseVariables;
constexpr quint16 Start = ctlproto::service::Start;
constexpr quint16 Stop = ctlproto::service::Stop;
constexpr quint16 Suspend = ctlproto::service::Suspend;
constexpr quint16 WarmReset = ctlproto::service::WarmReset;
constexpr quint16 ColdReset = ctlproto::service::ColdReset;
constexpr quint16 HotReset = ctlproto::service::HotReset;
constexpr quint16 SetBreakpoints = ctlproto::service::SetBreakpoints;
constexpr quint16 DeleteBreakpoints = ctlproto::service::DeleteBreakpoints;
constexpr quint16 EnableBreakpoints = ctlproto::service::EnableBreakpoints;
constexpr quint16 DebugOn = ctlproto::service::DebugOn;
constexpr quint16 DebugOff = ctlproto::service::DebugOff;
constexpr quint16 CallStack = ctlproto::service::CallStack;
constexpr quint16 StepIn = ctlproto::service::StepIn;
constexpr quint16 StepOut = ctlproto::service::StepOut;
constexpr quint16 StepOver = ctlproto::service::StepOver;
constexpr quint16 Continue = ctlproto::service::Continue;
constexpr quint16 ClearController = ctlproto::service::ClearController;
constexpr quint16 CycleStep = ctlproto::service::CustomCycleStep;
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

// Task update codes of the task configuration (a download sends New for
// every task).
namespace TaskUpdate {
constexpr quint32 Removed = 0;
constexpr quint32 New = 1;
constexpr quint32 Kept = 2;
}  // namespace TaskUpdate

// Download-done sources: the image is in program memory, or in the boot file.
constexpr quint8 kDownloadFromMemory = 0;
constexpr quint8 kDownloadFromFile = 1;

// The number of tasks of a task list as the target reads it (its count
// field); -1 when the bytes are no task list.
int taskCount(const QByteArray& taskList);

// The flag of the clear-controller request: stop the program and clear it.
constexpr quint8 kClearProgramFlag = 2;
// Remote names of the boot project and its symbol file.
constexpr const char* kBootFileName = "DEFAULT.PRG";
constexpr const char* kSymbolFileName = "DOWNLOAD.SDB";
// Remote name under which the user project travels (ours).
constexpr const char* kUserProjectName = "USERPRJ.VPK";

}  // namespace vp::online
