#pragma once
// The online container: one per process, plugged into every station. It
// connects to a controller or to the simulator through a link, downloads the
// compiled project, goes online and offline, runs, stops and resets the
// program, writes and forces variables, keeps the monitored variables' online
// values current and drives breakpoints and steps.
//
// States (GetOnlineState): 0 idle, 1 connecting to / connected with the
// simulator, 2 online with the simulator, 3 connecting to a controller,
// 4 online with a controller, and the busy states of vp::online::BusyState.
// Every call runs on the GUI thread and blocks it until the link answers; a
// request that times out ends the connection.

#include <online/ILink.h>

#include <projdata/CBreakPoint.h>
#include <projdata/ServiceContainers.h>

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class QProcess;
class CBaseDB;
class CStation;

namespace vp::online {

// Where a variable lives, as the controller's variable services address it.
struct VarAddress {
    QByteArray descriptor;  // the variable's address descriptor
    QByteArray forceMark;   // the descriptor of its force mark
    int size = 0;           // bytes of its value on the wire (1 for a bit)
};

// Builds the address of a variable; false with a reason when it cannot.
using AddressBuilder = std::function<bool(CBaseDB* var, VarAddress& out, QString& error)>;

// The identity of the compiled program image; false when there is none.
using ImageIdentitySource = std::function<bool(quint32& identity)>;

// What the compile made for a memory download or an online change: the
// sections of the memory image, and whether the image may replace the one
// linked before it without touching the data area.
struct CompiledImage {
    quint32 identity = 0;
    QByteArray image, taskList, ioDescription, programInfo, ioConfig;
    // The link found no variable moved or retyped, the force-mark offset,
    // the function count and the task set unchanged.
    bool onlineChange = false;
    // Identity of the image this one may replace (0: unknown).
    quint32 baseIdentity = 0;
    // Task update codes of an online change, one per task (2 kept).
    QList<quint32> taskUpdates;
    // Why no online change, in the compile's words (may be empty).
    QString refusal;
};
// Gives the compiled image of the open project; false with a reason when
// there is none.
using CompiledImageSource = std::function<bool(CompiledImage& out, QString& error)>;

// How a download goes in when the target runs the program the compiled
// image was linked against: by online change (the code replaced, the data
// area and the tasks kept), in full (every value starts anew) or not at all.
enum class DownloadWay { OnlineChange, Full, Cancel };
// What such a download may do: replace the running program online, or why
// not (in the compile's words).
struct DownloadOffer {
    bool onlineChange = false;
    QString refusal;
};
// Asked by a download once it knows the target runs that program.
using DownloadChooser = std::function<DownloadWay(const DownloadOffer& offer)>;

// What a task's status record says: the task's status
// (ctlproto::taskstatus) and the number of its cycles that ran to their end
// (a cycle whose code faulted is none).
struct TaskState {
    QString task;
    int status = 0;
    quint32 cycles = 0;
    // Its code faulted or its watchdog expired.
    bool faulted() const;
};
// The output window's line for a faulted task.
QString taskFaultText(const TaskState& state);

}  // namespace vp::online

class COnlineContainer : public CBaseOnlineContainer {
    Q_OBJECT
public:
    static COnlineContainer* GetInstance();
    // Leaves any connection (without signals) and destroys the instance.
    static void ReleaseInstance();
    // The transport used by every following connection.
    static void SetLinkFactory(vp::online::LinkFactory factory);
    // Who builds variable addresses; the default (also after an empty
    // function) reads the data layout of the open project
    // (vp::online::layoutAddress), which says when there is none yet.
    static void SetAddressBuilder(vp::online::AddressBuilder builder);
    static bool BuildVarAddress(CBaseDB* var, vp::online::VarAddress& out, QString& error);
    // Who knows the identity of the compiled image; the default knows none.
    static void SetImageIdentitySource(vp::online::ImageIdentitySource source);
    // Who gives the compiled memory image; the default gives none.
    static void SetCompiledImageSource(vp::online::CompiledImageSource source);

    // The simulator's process; set and cleared by the workbench, which owns it.
    QProcess* SimProcess = nullptr;

    // --- state ---
    int GetOnlineState() override;
    int GetConnectTimeOut() const { return m_timeoutMs; }
    void SetConnectTimeOut(int ms);
    int GetOLSwitchConfirm() const { return -1; }
    bool IsSimulationOnline() override;
    bool IsOnlineBusy() override;
    bool IsOnlineChangeBusy() override;
    bool IsSimulationTarget() const { return m_simTarget; }
    // Login mode for controllers: 6 read-write, 1 read-only.
    int GetLoginMode() const { return m_loginMode; }
    void SetLoginMode(int mode);
    // The controller's program is not the compiled one (seen at login).
    bool IsProgramChanged() const { return m_programChanged; }

    // --- simulator ---
    // Connects to the simulator on 127.0.0.1 at the station's simulation port.
    bool ConnectSimulator(int ms);
    void SetSimulatorConnecting(bool connecting);
    // Drops the link to the simulator (before its process is killed).
    void StopSimulatorLink();
    // true: the following download and online go to the simulator.
    void SetSimulationTarget(bool simulator);

    // --- online ---
    // 1 when online afterwards, else 0.
    int GoOnline();
    // 1 when a connection was left, else 0.
    int GoOffline();
    // Downloads <name>.vp and <name>.iec of the project folder to the target
    // as its boot project (it is loaded from the boot file). With a chooser,
    // a target that runs the program the last link replaces is asked about
    // first: the chooser may take the compiled image in by online change
    // (the code replaced, the data and the tasks kept; the target stops the
    // program afterwards as after any download), download in full, or
    // cancel (nothing is sent, false). A chooser's
    // online change of an image the link refused is a full download.
    bool DownloadProject(const vp::online::DownloadChooser& choose = {});
    // Downloads the compiled memory image into the target's program memory,
    // with <name>.vp sent first as the next boot project and <name>.iec
    // after; the program is stopped afterwards.
    bool DownloadProjectToMemory();
    // Replaces the running program by the compiled one while online,
    // keeping the data area; refused before anything is sent when the
    // compile says the image does not qualify or the target runs another
    // program than the one the image replaces. The program is stopped
    // afterwards and the read list defined anew.
    bool OnlineChange();
    // Whether the compiled image may go in by online change now.
    bool CanOnlineChange(QString* why = nullptr);
    // Percentage of the running or last download.
    int GetDownloadProgress() const { return m_downloadProgress.load(); }

    // --- run control ---
    bool RunController();
    bool StopController();
    bool PauseTask();
    bool WarmReset();
    bool ColdReset();
    bool HotReset();
    bool ClearController();
    // Runs n cycles of every task of the stopped program, each task's time
    // advanced by its interval (the simulator's cycle-step service, ours);
    // the number of task cycles that ran, -1 when refused (the program
    // runs, or the target has no such service).
    int StepCycles(quint16 n);

    // --- values ---
    // Values to write with the next WriteVars and to force with the next
    // ForceVars; a value replaces an earlier one of the same variable.
    bool PrepareWriteValue(CBaseDB* var, const QString& value) override;
    bool PrepareForceValue(CBaseDB* var, const QString& value) override;
    // Writes the prepared values once, with all the presets too; keep:
    // the prepared values stay prepared (presets are used up).
    bool WriteVars(bool all, bool keep) override;
    // Sends the force list (every forced variable with its value), with
    // all the presets of forcible variables added to it.
    bool ForceVars(bool all) override;
    bool PresetValue(CBaseDB* var, const QString& value) override;
    QString PresetValueOf(const CBaseDB* var) const override;
    bool ReleaseAllVars(bool all);
    // Drops these variables from the force list and sends the rest, or
    // releases every force when none remain.
    bool ReleaseVars(const QList<CBaseDB*>& vars) override;
    // Defines a list of these variables and reads it once: one text per
    // variable, numbers in decimal, an enumeration's too ("" for one the target could not read).
    // The monitoring list is defined again afterwards.
    bool ReadVarValues(const QList<CBaseDB*>& vars, QStringList& values);
    // Reads the controller's force list and shows the forced variables.
    void ShowForceVarList();
    QStringList ForcedVarNames() const override;

    // --- task state ---
    // Reads the status record of every task that has one (the task's
    // diagnosis variables), in the project's task order; tasks without a
    // record are not listed. False when the records could not be read
    // (reported).
    bool ReadTaskStates(QList<vp::online::TaskState>& states);

    // --- debugging ---
    // code: 5 run to the next breakpoint, 8 step out, 11 step over, 12 step in.
    bool SendDebugCommand(int code, const tagDebugBPRecord& record);
    // code: 2 delete all, 3 disable all, 4 enable all.
    void BreakPointCommand(int code, int arg) override;
    bool SetBreakPoint(const QString& pou, quint16 line, bool enabled);
    bool DeleteBreakPoint(const QString& pou, quint16 line);
    bool EnableBreakPoint(const QString& pou, quint16 line, bool enable);
    // Reads the debug task's call stack into the station and marks the
    // current stop.
    bool ReadCallStack();

    // --- files ---
    bool DownloadUserProject();
    bool UploadUserProject();
    bool SendUserFile(const QString& path, quint8 option, int kind);
    bool ReadUserFile();
    bool ReadSoeInfo();

    // --- dialogs ---
    void ShowCommunicationSetting();
    void ShowControl();

    void OnProjectClose() override;

    // --- monitoring ---
    // Rebuilds the read list from the registered variables.
    void RebuildReadList();
    // One read of the list now (the timer does it every watch cycle).
    bool RefreshOnlineValues();
    int ReadListSize() const { return m_readList.size(); }
    int WatchCycle() const;

signals:
    void SignalRefreshOnlineValue();
    void SiganlProjectModify();
    void SignalRefreshBP();
    void SignalResetVarCollect();
    void SignalOnlineEntrance();
    void SignalOnlineExit();
    void SignalSimOnlineEntrance();
    void SignalSimOnlineExit();
    void SignalOnlineAccessChange();
    void SignalOnlineAccessStatusBarChange(int access);
    void SiganlUnLockerMainFrame();
    void SignalRunStatus();
    void SignalStopStatus();
    // The program stopped because a task's code faulted or its watchdog
    // expired (after SignalStopStatus; the output window names the task).
    void SignalTaskFault();
    void SignalDownloadStatusChanged(int kind);

public:
    // Kinds of SignalDownloadStatusChanged.
    enum DownloadStatus { DownloadFinished = 0, DownloadRunning = 1, DownloadFailed = 2 };

private:
    COnlineContainer();
    ~COnlineContainer() override;

    struct ReadEntry {
        QPointer<CBaseDB> var;
        vp::online::VarAddress address;
        // The station's key of the monitor record (an element or member
        // text) the value is read for; empty for a registered variable.
        QString monitorKey;
    };
    struct PreparedValue {
        QPointer<CBaseDB> var;
        QString text;
        QByteArray bytes;
        vp::online::VarAddress address;
    };
    struct SentBreakPoint {
        quint16 code;
        quint16 line;
    };
    class BusyScope;

    // Makes a link and connects it; state stays as the caller set it.
    vp::online::LinkResult Connect(bool simulator, int timeoutMs, int& access);
    // Online with the current link: identity, flags, monitoring, signals.
    void EnterOnline(bool simulator, int access);
    // Ends the connection; with signal the exit signal of the target.
    void Leave(bool signal);
    void HandleTimeout();
    // A request on the current link; false after a failure (reported) or a
    // time-out (the connection is ended).
    bool Request(quint16 service, const QByteArray& args, QByteArray* reply, const QString& what);
    // Runs an operation online, or over a short connection while offline.
    bool WithConnection(const QString& what, const std::function<bool()>& operation);
    bool SimpleService(quint16 service, const QByteArray& args, const QString& what);
    bool ResetService(quint16 service, const QString& what);
    // Ends a file transfer: a time-out ends the connection, a failure is reported.
    bool TransferResult(vp::online::LinkResult result, const QString& what);
    // The connection a download uses: the simulator's, the online one
    // (whileOnline), or a new one to the controller (state 5); false with
    // the message.
    bool DownloadConnection(bool whileOnline, QString& why);
    // The memory download steps on the current link.
    bool SendMemoryImage(const vp::online::CompiledImage& compiled, bool onlineChange);
    // The compiled image checked for an online change; false with the reason.
    bool OnlineChangeImage(vp::online::CompiledImage& compiled, QString& why, bool askTarget);
    // The compile's verdict on the image and its task codes; false with the reason.
    static bool ImageMayReplace(const vp::online::CompiledImage& compiled, QString& why);
    // The identity of the program the target on the current link runs (0:
    // none); false when it could not be read (reported).
    bool RunningIdentity(quint32& identity);
    // The memory steps of an online change on the current link, the
    // container's state after it; false when the target refused (reported).
    bool SendOnlineChange(const vp::online::CompiledImage& compiled);
    bool Prepare(QList<PreparedValue>& list, CBaseDB* var, const QString& value);
    // Puts the value into the list in place of one of the same variable.
    static void Merge(QList<PreparedValue>& list, const PreparedValue& value);
    QByteArray ForceListRequest() const;
    quint16 DebugTaskNumber() const;
    bool SendAllBreakPoints();
    // onlyWhenHalted: a reply without a halt of the debug task changes
    // nothing (the cyclic look for a halt).
    bool ReadCallStack(bool onlyWhenHalted);
    void OnMonitorVarChange(int state);
    // The faulted tasks to the output window (the program just stopped).
    void ReportTaskFaults();
    void OnCycle();
    void SetState(int state);
    void Report(const QString& text) const;
    CStation* Station() const;
    // The target runs what was compiled: the station's hardware keeps its
    // records and channel points as the state the next compile compares to.
    void HardwareDownloaded() const;

    int m_state = 0;
    bool m_simTarget = false;
    bool m_linkToSimulator = false;
    bool m_simConnecting = false;
    int m_busy = 0;
    int m_timeoutMs = 3000;
    int m_loginMode = 6;
    int m_access = 0;
    bool m_programChanged = false;
    std::atomic<int> m_downloadProgress{0};
    bool m_onlineChangeBusy = false;
    quint16 m_plcState = 0xFFFF;
    bool m_halted = false;
    // A step was sent and its halt not seen yet.
    bool m_stepPending = false;
    bool m_listDefined = false;
    bool m_addressReported = false;
    std::unique_ptr<vp::online::ILink> m_link;
    QList<ReadEntry> m_readList;
    QList<PreparedValue> m_writes;
    QList<PreparedValue> m_forces;
    QList<PreparedValue> m_presets;
    QList<SentBreakPoint> m_sentBreakPoints;
    QTimer m_cycle;
    QMetaObject::Connection m_monitorConnection;
};
