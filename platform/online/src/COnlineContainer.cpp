/*
 * Runs the workbench's connection to a PLC, either a simulator on this machine or the controller
 * the station names: login, downloads, run control, values, breakpoints and monitoring. One
 * process-wide COnlineContainer owns the link and a state number. Services go through Request and
 * file transfers mostly through TransferResult; a timeout there drops the link, so m_link can be
 * null after such a call and must be tested again. GoOnline connects, EnterOnline compares program
 * identities and defines the read list, and a timer then polls that list until Leave resets the
 * session. One-off jobs borrow or open a connection through WithConnection.
 */
#include <online/COnlineContainer.h>
#include <online/LayoutAddress.h>
#include <online/OnlineValue.h>
#include <online/Services.h>

#include "OnlineDialogs.h"
#include "OnlineOptions.h"

#include <base/Bytes.h>
#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/MonitorRecords.h>
#include <projdata/ServiceContainers.h>
#include <projdata/CTask.h>
#include <projdata/VpCodes.h>

#include <ctlproto/Checksum.h>
#include <ctlproto/Protocol.h>
#include <plcvm/isa/TaskList.h>

#include <QFile>
#include <QFileInfo>

using vp::ByteReader;
using vp::ByteWriter;
using vp::online::LinkResult;
namespace Service = vp::online::Service;

namespace vp::online {
ILink::~ILink() = default;

// Two statuses count as a fault. With any other status ReportTaskFaults says nothing about the
// task.
bool TaskState::faulted() const
{
    return status == ctlproto::taskstatus::Exception || status == ctlproto::taskstatus::Watchdog;
}

// Meant for a state whose faulted() is true: every status other than Watchdog is worded as an
// execution exception.
QString taskFaultText(const TaskState& state)
{
    const QString why = state.status == ctlproto::taskstatus::Watchdog ? QStringLiteral("看门狗超时")
                                                                       : QStringLiteral("程序执行异常");
    // The two-string arg fills %1 and %2 in one pass, so a percent marker inside the task name is
    // not replaced by the reason. The status then takes %3.
    return QStringLiteral("任务'%1'异常停止：%2（状态%3）").arg(state.task, why).arg(state.status);
}

// Gives -1 for a list that cannot be parsed, which keeps it apart from a valid list of 0 tasks.
// ImageMayReplace relies on this: a container size can never equal -1, so an unreadable list rules
// out an online change.
int taskCount(const QByteArray& taskList)
{
    const plc::isa::TaskListResult list =
        plc::isa::readTaskList(reinterpret_cast<const uint8_t*>(taskList.constData()), size_t(taskList.size()));
    return list.ok ? int(list.tasks.size()) : -1;
}
}  // namespace vp::online

namespace {

COnlineContainer* g_instance = nullptr;
// These four hooks are installed from outside and stay empty until then, so each use tests its
// hook first. Without a factory Connect fails, and without an identity source the running program
// counts as changed.
vp::online::LinkFactory g_factory;
vp::online::AddressBuilder g_addressBuilder;
vp::online::ImageIdentitySource g_identitySource;
vp::online::CompiledImageSource g_imageSource;

const QString kTimeoutText = QStringLiteral("通讯超时，已退出在线！");

// The top byte comes first: 0x01020304 gives the parts 1, 2, 3 and 4. Connect passes the result to
// the link as the host name.
QString ipText(quint32 address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

// The boot file's stored checksum matches its bytes (read in pieces, as the
// target checks it).
bool bootFileIntact(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    ctlproto::BootFileCrc crc;
    while (!file.atEnd()) {
        // Pieces of at most 64 KiB keep memory use flat for large files. An empty piece before the
        // end means the read failed; returning here also keeps the loop from spinning.
        const QByteArray piece = file.read(65536);
        if (piece.isEmpty())
            return false;
        crc.update(piece.constData(), size_t(piece.size()));
    }
    // hasStored comes first, so a file in which no stored checksum was found is refused instead of
    // being compared.
    return crc.hasStored() && crc.stored() == crc.value();
}

// The placeholder takes the reason that OnlineChangeImage gives for its refusal.
const QString kFullDownloadText = QStringLiteral("不能在线修改：%1，请完整下载！");

// Connecting, Session and Downloading do not count as online, even though a link can already exist
// in those states.
bool isOnline(int state)
{
    return state == vp::OnlineState::OnlineSimulator || state == vp::OnlineState::OnlineController;
}

}  // namespace

// Marks a request, download or step as running for its lifetime.
class COnlineContainer::BusyScope {
public:
    explicit BusyScope(COnlineContainer* c) : m_c(c)
    {
        // A counter, not a flag, because scopes nest: SendMemoryImage holds one while each Request
        // inside it opens another, so the count goes 1, 2, 1 and so on. OnCycle skips its poll
        // while it is above zero.
        ++m_c->m_busy;
        CAppGlobalFunc::SetOnLineIdleFlag(0);
    }
    ~BusyScope()
    {
        --m_c->m_busy;
        // The idle flag returns when the outermost scope ends and the state is Idle. A request
        // made while online therefore leaves the flag at 0.
        CAppGlobalFunc::SetOnLineIdleFlag(m_c->m_busy == 0 && m_c->m_state == vp::OnlineState::Idle ? 1 : 0);
    }
    // A copy would lower the counter a second time for one increment.
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    COnlineContainer* m_c;
};

// --- process-wide instance and seams ---------------------------------------------------------

COnlineContainer* COnlineContainer::GetInstance()
{
    // Made on first use. After ReleaseInstance the next call builds a new container with fresh
    // state.
    if (!g_instance)
        g_instance = new COnlineContainer;
    return g_instance;
}

void COnlineContainer::ReleaseInstance()
{
    if (!g_instance)
        return;
    // Closes the link and resets the global online flags while the object still exists. False
    // keeps the exit signals from reaching slots during shutdown.
    g_instance->Leave(false);
    delete g_instance;
    g_instance = nullptr;
}

void COnlineContainer::SetLinkFactory(vp::online::LinkFactory factory)
{
    g_factory = std::move(factory);
}

void COnlineContainer::SetAddressBuilder(vp::online::AddressBuilder builder)
{
    g_addressBuilder = std::move(builder);
}

bool COnlineContainer::BuildVarAddress(CBaseDB* var, vp::online::VarAddress& out, QString& error)
{
    // Cleared before any check, so a caller that reuses the object does not find the previous
    // variable's address after a failure.
    out = vp::online::VarAddress();
    if (!var) {
        error = QStringLiteral("没有变量");
        return false;
    }
    // Without a builder of its own, addresses come from the data layout of
    // the compiled project.
    if (!g_addressBuilder)
        return vp::online::layoutAddress(var, out, error);
    return g_addressBuilder(var, out, error);
}

void COnlineContainer::SetImageIdentitySource(vp::online::ImageIdentitySource source)
{
    g_identitySource = std::move(source);
}

void COnlineContainer::SetCompiledImageSource(vp::online::CompiledImageSource source)
{
    g_imageSource = std::move(source);
}

COnlineContainer::COnlineContainer()
{
    // The timer repeats. EnterOnline starts it and Leave stops it, so it ticks just while a
    // session is online.
    m_cycle.setSingleShot(false);
    connect(&m_cycle, &QTimer::timeout, this, &COnlineContainer::OnCycle);
}

COnlineContainer::~COnlineContainer() = default;

// --- state ----------------------------------------------------------------------------------

CStation* COnlineContainer::Station() const
{
    // Asked for anew each time instead of being stored, because the result is null when no project
    // is open. Callers test it.
    return CAppGlobalFunc::GetStation();
}

// Shared by all download paths and called after the target has accepted the program, so the
// recorded hardware version matches what was sent.
void COnlineContainer::HardwareDownloaded() const
{
    if (CStation* st = Station())
        if (CBaseDPContainer* dp = st->GetBaseDpContainer())
            dp->UpdateHWInfoForVersion();
}

void COnlineContainer::Report(const QString& text) const
{
    CAppGlobalFunc::OutputInformation(text, vp::OutputWindow::General, true, true, vp::DisplayMode::Append);
}

void COnlineContainer::SetState(int state)
{
    m_state = state;
    // Needs both conditions, as BusyScope does. When a timeout inside a Request sets Idle, m_busy
    // is still 1 and the flag stays 0; the scope's destructor then raises it.
    CAppGlobalFunc::SetOnLineIdleFlag(state == vp::OnlineState::Idle && m_busy == 0 ? 1 : 0);
}

int COnlineContainer::GetOnlineState()
{
    return m_state;
}

void COnlineContainer::SetConnectTimeOut(int ms)
{
    // Kept between 100 ms and 10 minutes: 50 becomes 100 and 700000 becomes 600000.
    m_timeoutMs = qBound(100, ms, 600000);
}

void COnlineContainer::SetLoginMode(int mode)
{
    // Any value other than ReadOnly is stored as ReadWrite. The mode applies at the next
    // controller login; Connect uses ReadWrite for the simulator regardless.
    m_loginMode = mode == vp::OnlineAccess::ReadOnly ? vp::OnlineAccess::ReadOnly : vp::OnlineAccess::ReadWrite;
}

bool COnlineContainer::IsSimulationOnline()
{
    // Unlike isOnline, this also holds while the simulator is linked but not yet online, which is
    // the state in which a project is downloaded to it.
    return m_link && m_linkToSimulator
           && (m_state == vp::OnlineState::ConnectingSimulator || m_state == vp::OnlineState::OnlineSimulator);
}

bool COnlineContainer::IsOnlineBusy()
{
    return m_busy > 0;
}

bool COnlineContainer::IsOnlineChangeBusy()
{
    // Set during the check of the running program and during the sending, and cleared between the
    // two.
    return m_onlineChangeBusy;
}

int COnlineContainer::WatchCycle() const
{
    // EnterOnline reads this when it starts the timer, so a changed option takes effect the next
    // time the session goes online.
    return vp::online::options::watchCycleMs();
}

// --- connections ----------------------------------------------------------------------------

LinkResult COnlineContainer::Connect(bool simulator, int timeoutMs, int& access)
{
    // The caller's access level is 0 unless the login succeeds. Connect leaves m_state alone; each
    // caller sets the state before the call and puts it back on failure.
    access = 0;
    CStation* st = Station();
    if (!st) {
        Report(QStringLiteral("没有打开的工程，无法连接"));
        return LinkResult::Failed;
    }
    std::unique_ptr<vp::online::ILink> link = g_factory ? g_factory() : nullptr;
    if (!link) {
        Report(QStringLiteral("没有可用的通讯连接"));
        return LinkResult::Failed;
    }
    const QString host = simulator ? QStringLiteral("127.0.0.1") : ipText(st->CommDefaults().address);
    const quint16 port = simulator ? quint16(st->SimulationPort()) : st->CommDefaults().port;
    // The configured login mode concerns the controller. The simulator is opened for reading and
    // writing.
    const int mode = simulator ? vp::OnlineAccess::ReadWrite : m_loginMode;
    const LinkResult result = link->connect(host, port, mode, access, timeoutMs);
    if (result != LinkResult::Ok) {
        // The new link is still local here, so a failed login is closed and dropped without
        // touching m_link.
        link->disconnect();
        return result;
    }
    // The link is taken over after a successful login, so other methods do not find a half-open
    // connection in m_link.
    m_link = std::move(link);
    m_linkToSimulator = simulator;
    return result;
}

bool COnlineContainer::ConnectSimulator(int ms)
{
    // A live simulator link is reused, so repeated calls do not log in again.
    if (m_link && m_linkToSimulator && m_link->isConnected())
        return true;
    if (m_state != vp::OnlineState::Idle && m_state != vp::OnlineState::ConnectingSimulator)
        return false;
    SetState(vp::OnlineState::ConnectingSimulator);
    int access = 0;
    if (Connect(true, ms, access) == LinkResult::Ok) {
        m_access = access;
        // The state stays ConnectingSimulator on success. That lets DownloadProject run over the
        // link before GoOnline moves the state to online.
        return true;
    }
    // While a caller has announced a longer connecting phase through SetSimulatorConnecting, a
    // failed attempt leaves the state as it is and the next attempt may follow. Otherwise the
    // state goes back to Idle.
    SetState(m_simConnecting ? vp::OnlineState::ConnectingSimulator : vp::OnlineState::Idle);
    return false;
}

void COnlineContainer::SetSimulatorConnecting(bool connecting)
{
    // Ending the phase returns the state to Idle if no simulator link came about. If one did, the
    // state is kept, because DownloadConnection expects ConnectingSimulator together with a link.
    m_simConnecting = connecting;
    if (connecting && m_state == vp::OnlineState::Idle)
        SetState(vp::OnlineState::ConnectingSimulator);
    else if (!connecting && m_state == vp::OnlineState::ConnectingSimulator && !(m_link && m_linkToSimulator))
        SetState(vp::OnlineState::Idle);
}

void COnlineContainer::StopSimulatorLink()
{
    m_simConnecting = false;
    // A session with the real controller matches none of these tests and goes on undisturbed.
    if (m_linkToSimulator || m_state == vp::OnlineState::ConnectingSimulator
        || m_state == vp::OnlineState::OnlineSimulator)
        Leave(false);
}

void COnlineContainer::SetSimulationTarget(bool simulator)
{
    // Just selects where the next connection goes; an existing link is not switched over.
    m_simTarget = simulator;
}

// Returns 1 when the session is online at the end, also if it already was, and 0 otherwise.
int COnlineContainer::GoOnline()
{
    if (isOnline(m_state))
        return 1;
    if (!Station())
        return 0;
    if (m_simTarget) {
        // A simulator link left from a download is used as it is. A new one is made when there is
        // none.
        if (!(m_link && m_linkToSimulator) && !ConnectSimulator(m_timeoutMs)) {
            Report(QStringLiteral("连接仿真模拟器失败，请重试！"));
            return 0;
        }
        EnterOnline(true, m_access);
        // The state is asked instead of assuming success, because EnterOnline can lose the
        // connection on the way and end in Idle. The controller branch does the same.
        return m_state == vp::OnlineState::OnlineSimulator ? 1 : 0;
    }
    // Any state but Idle means another session, download or connection attempt is under way.
    if (m_state != vp::OnlineState::Idle)
        return 0;
    SetState(vp::OnlineState::ConnectingController);
    int access = 0;
    const LinkResult result = Connect(false, m_timeoutMs, access);
    if (result != LinkResult::Ok) {
        SetState(vp::OnlineState::Idle);
        Report(result == LinkResult::TimedOut ? kTimeoutText
                                              : QStringLiteral("登录控制器%1失败，请检查通讯设置！")
                                                    .arg(ipText(Station()->CommDefaults().address)));
        return 0;
    }
    EnterOnline(false, access);
    return m_state == vp::OnlineState::OnlineController ? 1 : 0;
}

void COnlineContainer::EnterOnline(bool simulator, int access)
{
    CStation* st = Station();
    m_access = access;
    CAppGlobalFunc::setOnlineAccess(access);

    // Monitoring needs the controller to run the program that was compiled.
    QByteArray reply;
    // If the identity cannot be read, the program counts as changed and no variables are
    // monitored. Addresses come from the compiled project, so with another program in the
    // controller they would point at the wrong data.
    if (!Request(Service::ReadIdentity, QByteArray(), &reply, QStringLiteral("读取程序标识")))
        m_programChanged = true;
    else {
        ByteReader r(reply);
        // Skips the result code that Request has already checked; Request hands over the reply
        // with that code in front.
        r.u16le();
        const quint32 running = r.u32le();
        quint32 compiled = 0;
        // Treated as unchanged just when the reply was long enough, an identity source exists, it
        // delivers a value and both identities agree.
        m_programChanged = !(r.ok() && g_identitySource && g_identitySource(compiled) && compiled == running);
    }
    if (!m_link)
        return;  // the request ended the connection
    if (m_programChanged)
        Report(QStringLiteral("控制器中的程序与当前工程的编译结果不一致，在线值不可用，请重新下载！"));

    // Set before the breakpoints and signals below, so slots that ask for the state find it
    // online, and before RebuildReadList, which does nothing offline.
    SetState(simulator ? vp::OnlineState::OnlineSimulator : vp::OnlineState::OnlineController);
    CAppGlobalFunc::SetOnlineProjectFlag(1);
    CAppGlobalFunc::SetOnLineOnSimuFlag(simulator ? 1 : 0);
    // The handle is kept so that Leave can cut the connection. Without that, each new session
    // would add another one and every change would rebuild the list several times.
    if (st)
        m_monitorConnection = connect(st, &CStation::notifyMonitorVarChange, this,
                                      &COnlineContainer::OnMonitorVarChange);
    // A refusal of the breakpoints does not end the session; a lost link does, and then no
    // entrance signal may follow.
    if (st && st->GetIsDebugMode() && !SendAllBreakPoints() && !m_link)
        return;

    emit SignalOnlineAccessStatusBarChange(access);
    if (simulator)
        emit SignalSimOnlineEntrance();
    else
        emit SignalOnlineEntrance();
    emit SignalResetVarCollect();
    if (!isOnline(m_state))
        return;  // a slot left online again
    RebuildReadList();
    // Defining the list can time out and take the session offline, so the state is checked again
    // before the timer starts.
    if (isOnline(m_state))
        m_cycle.start(WatchCycle());
}

// Ends a session of any kind and resets what belongs to it. Prepared writes, forces and presets
// are kept, so they are still there for the next session; OnProjectClose drops them. With signal
// false the editors hear no exit signal.
void COnlineContainer::Leave(bool signal)
{
    // Saved first, because SetState below overwrites it and the choice of exit signal depends on
    // it.
    const int was = m_state;
    const bool simulator = m_linkToSimulator || was == vp::OnlineState::ConnectingSimulator
                           || was == vp::OnlineState::OnlineSimulator;
    // The timer and the monitor connection stop before the link goes, so neither starts a request
    // on a closing link.
    m_cycle.stop();
    QObject::disconnect(m_monitorConnection);
    if (m_link) {
        // The link logs out as it closes.
        m_link->disconnect();
        m_link.reset();
    }
    m_linkToSimulator = false;
    m_simConnecting = false;
    m_listDefined = false;
    m_readList.clear();
    // Forgotten here because EnterOnline sends the user's breakpoints afresh in debug mode.
    m_sentBreakPoints.clear();
    m_halted = false;
    CAppGlobalFunc::SetEnableBPCtrl(false);
    m_stepPending = false;
    // Marks the run state as unknown, so that the first poll of the next session sees a difference
    // from Running or Stopped and announces it.
    m_plcState = 0xFFFF;
    m_programChanged = false;
    m_addressReported = false;
    m_access = 0;
    SetState(vp::OnlineState::Idle);
    CAppGlobalFunc::SetOnlineProjectFlag(0);
    CAppGlobalFunc::SetOnLineOnSimuFlag(0);
    CAppGlobalFunc::setOnlineAccess(0);
    // Offline nothing is halted: the editors take their execution arrow
    // away and the call stack empties.
    if (CStation* st = Station(); st && st->GetCurrentExeBP()) {
        st->SetCurrentExeBP(nullptr);
        st->CallStackList().clear();
        emit SignalRefreshBP();
    }
    // Leans on the numeric order of the states from ConnectingSimulator to OnlineController. A
    // state outside that range ends without an exit signal.
    if (!signal || was < vp::OnlineState::ConnectingSimulator || was > vp::OnlineState::OnlineController)
        return;
    if (simulator)
        emit SignalSimOnlineExit();
    else
        emit SignalOnlineExit();
}

// Returns 1 when there was something to leave and 0 when the state was already Idle.
int COnlineContainer::GoOffline()
{
    if (m_state == vp::OnlineState::Idle)
        return 0;
    Leave(true);
    return 1;
}

void COnlineContainer::HandleTimeout()
{
    const int was = m_state;
    const bool simulator = m_linkToSimulator || was == vp::OnlineState::OnlineSimulator;
    // Leaves without signals so that the message is reported before any slot reacts. The exit
    // signal is then sent once, further down.
    Leave(false);
    Report(kTimeoutText);
    if (was < vp::OnlineState::ConnectingSimulator || was > vp::OnlineState::OnlineController)
        return;
    if (simulator)
        emit SignalSimOnlineExit();
    else
        emit SignalOnlineExit();
}

// Sends one service call and checks the result code. Failures are reported under the name in what,
// so callers need not report them again. A timeout ends the whole session, while a communication
// error or an error code leaves the link open.
bool COnlineContainer::Request(quint16 service, const QByteArray& args, QByteArray* reply, const QString& what)
{
    if (!m_link) {
        Report(QStringLiteral("%1失败：没有连接").arg(what));
        return false;
    }
    // Stays alive through HandleTimeout too, so the container still counts as busy while the exit
    // signals run.
    BusyScope busy(this);
    QByteArray answer;
    const LinkResult result = m_link->request(service, args, answer, m_timeoutMs);
    if (result == LinkResult::TimedOut) {
        HandleTimeout();
        return false;
    }
    if (result != LinkResult::Ok) {
        Report(QStringLiteral("%1失败：通讯错误").arg(what));
        return false;
    }
    // A reply begins with a 16-bit result code, 0 for success. An answer shorter than 2 bytes is
    // invalid.
    ByteReader r(answer);
    const quint16 code = r.u16le();
    if (!r.ok()) {
        Report(QStringLiteral("%1失败：应答无效").arg(what));
        return false;
    }
    if (code != 0) {
        Report(QStringLiteral("%1失败，错误码%2").arg(what).arg(code));
        return false;
    }
    // The complete answer is passed on, code included. That is why the parsers in the other
    // methods start by reading one u16.
    if (reply)
        *reply = answer;
    return true;
}

// Runs the operation on the present connection if there is one, and otherwise opens one for just
// this job. The operation can count on m_link being set when it starts.
bool COnlineContainer::WithConnection(const QString& what, const std::function<bool()>& operation)
{
    // A borrowed connection stays open afterwards. A simulator that is linked but not yet online
    // is usable as well.
    if (isOnline(m_state) || (m_link && m_state == vp::OnlineState::ConnectingSimulator))
        return operation();
    if (m_state != vp::OnlineState::Idle) {
        Report(QStringLiteral("%1失败：通讯忙").arg(what));
        return false;
    }
    // Holds the state away from Idle, so that a second job or GoOnline started meanwhile is turned
    // away.
    SetState(vp::online::BusyState::Session);
    int access = 0;
    const LinkResult result = Connect(m_simTarget, m_timeoutMs, access);
    if (result != LinkResult::Ok) {
        SetState(vp::OnlineState::Idle);
        Report(result == LinkResult::TimedOut ? kTimeoutText : QStringLiteral("%1失败：无法连接控制器").arg(what));
        return false;
    }
    const bool ok = operation();
    // Closes the connection opened above. If the operation timed out, HandleTimeout has already
    // done so and the link is null.
    if (m_link)
        Leave(false);
    return ok;
}

bool COnlineContainer::SimpleService(quint16 service, const QByteArray& args, const QString& what)
{
    return WithConnection(what, [&]() { return Request(service, args, nullptr, what); });
}

// --- download -------------------------------------------------------------------------------

bool COnlineContainer::DownloadConnection(bool whileOnline, QString& why)
{
    // A simulator is not connected from here; the link must exist already. With whileOnline false
    // a simulator that is online is refused as well.
    if (m_simTarget) {
        const bool stateFits = m_state == vp::OnlineState::ConnectingSimulator
                               || (whileOnline && m_state == vp::OnlineState::OnlineSimulator);
        if (!(m_link && m_linkToSimulator) || !stateFits) {
            why = QStringLiteral("下载失败：没有连接仿真模拟器");
            return false;
        }
        return true;
    }
    if (whileOnline && isOnline(m_state))
        return true;
    if (m_state != vp::OnlineState::Idle) {
        why = QStringLiteral("下载失败：通讯忙");
        return false;
    }
    // From here the caller owns the connection and must call Leave when the download ends, whether
    // it worked or not.
    SetState(vp::online::BusyState::Downloading);
    int access = 0;
    const LinkResult result = Connect(false, m_timeoutMs, access);
    if (result != LinkResult::Ok) {
        SetState(vp::OnlineState::Idle);
        why = result == LinkResult::TimedOut ? kTimeoutText : QStringLiteral("下载失败：无法连接控制器");
        return false;
    }
    return true;
}

bool COnlineContainer::DownloadProject(const vp::online::DownloadChooser& choose)
{
    // Every failure ends here, so listeners get DownloadFailed exactly once. An empty text means
    // that there is nothing to say or that it was already reported.
    const auto failed = [this](const QString& text) {
        if (!text.isEmpty())
            Report(text);
        emit SignalDownloadStatusChanged(DownloadFailed);
        return false;
    };
    if (!Station())
        return failed(QString());
    const QString dir = CAppGlobalFunc::GetProjectFileDir();
    const QString name = CAppGlobalFunc::GetProjectName();
    const QString boot = name + QStringLiteral(".vp");
    const QString symbols = dir + name + QStringLiteral(".iec");
    // Both files are required: the boot project and the symbol file that is written after it.
    if (!QFileInfo::exists(dir + boot) || !QFileInfo::exists(symbols))
        return failed(QStringLiteral("下载失败：没有可下载的编译结果，请重新编译工程！"));
    // A damaged boot file would be refused by the target only after it was
    // sent; it is refused here before anything goes out.
    if (!bootFileIntact(dir + boot))
        return failed(QStringLiteral("下载失败：编译结果%1已损坏，请重新编译工程！").arg(boot));

    const bool simulator = m_simTarget;
    QString why;
    if (!DownloadConnection(false, why))
        return failed(why);

    // A target that runs the program the last link was made against may
    // keep its values: the chooser says how the image goes in.
    vp::online::CompiledImage compiled;
    quint32 running = 0;
    // The tests run from local to remote, so the target is asked for its identity last, and just
    // when an online change is conceivable. A base identity of 0 means the base is unknown.
    if (choose && g_imageSource && g_imageSource(compiled, why) && compiled.baseIdentity != 0
        && RunningIdentity(running) && running == compiled.baseIdentity) {
        vp::online::DownloadOffer offer;
        // The offer is made even when the change is impossible. The chooser then gets the refusal
        // text to show beside the full download.
        offer.onlineChange = ImageMayReplace(compiled, offer.refusal);
        if (offer.onlineChange)
            offer.refusal.clear();
        const vp::online::DownloadWay way = choose(offer);
        if (way == vp::online::DownloadWay::Cancel) {
            if (m_link && !simulator)
                Leave(false);
            return failed(QString());
        }
        // The chooser's answer counts only if the change was really offered; otherwise the full
        // download below is taken.
        if (way == vp::online::DownloadWay::OnlineChange && offer.onlineChange) {
            // The link may have gone while the chooser was waiting for an answer.
            if (!m_link)
                return failed(QString());
            emit SignalDownloadStatusChanged(DownloadRunning);
            const bool changed = SendOnlineChange(compiled);
            // A controller connection was opened for this download and is closed again; the
            // simulator's link stays for going online.
            if (m_link && !simulator)
                Leave(false);
            if (!changed)
                return failed(QString());
            emit SignalDownloadStatusChanged(DownloadFinished);
            return true;
        }
    }
    // The identity read timed out: the connection is gone.
    if (!m_link)
        return failed(QString());

    m_downloadProgress = 0;
    emit SignalDownloadStatusChanged(DownloadRunning);
    LinkResult result;
    {
        BusyScope busy(this);
        // The callback just stores a percentage kept within 0 and 100. Both transfers share one
        // BusyScope, which ends before the results are handled.
        result = m_link->projectDownload(dir, boot, [this](int percent) { m_downloadProgress = qBound(0, percent, 100); },
                                         m_timeoutMs);
        if (result == LinkResult::Ok)
            result = m_link->writeFile(symbols, QString::fromLatin1(vp::online::kSymbolFileName), m_timeoutMs);
    }
    if (result == LinkResult::TimedOut) {
        HandleTimeout();
        return failed(QString());
    }
    if (result != LinkResult::Ok) {
        if (!simulator)
            Leave(false);
        return failed(QStringLiteral("下载失败：控制器拒绝了下载"));
    }
    // Version data and the download flag change after both files have arrived, so a failed
    // transfer leaves them untouched.
    HardwareDownloaded();
    if (simulator)
        CAppGlobalFunc::SetSimDownloadProjectFlag(1);
    else {
        CAppGlobalFunc::SetDownloadProjectFlag(1);
        Leave(false);
    }
    m_downloadProgress = 100;
    emit SignalDownloadStatusChanged(DownloadFinished);
    return true;
}

// Needs a link on entry. A false result has two meanings: callers test m_link to tell a timeout,
// which has already left the session, from a refusal by the target.
bool COnlineContainer::SendMemoryImage(const vp::online::CompiledImage& compiled, bool onlineChange)
{
    const QString dir = CAppGlobalFunc::GetProjectFileDir();
    const QString name = CAppGlobalFunc::GetProjectName();
    // Covers the entire sequence, so the monitoring timer cannot slip a read in between two of its
    // services.
    BusyScope busy(this);
    // The boot file goes first: the target keeps it aside and makes it the
    // boot project when the memory download is done, so a restart runs the
    // same program.
    if (!TransferResult(m_link->writeFile(dir + name + QStringLiteral(".vp"),
                                          QString::fromLatin1(vp::online::kBootFileName), m_timeoutMs),
                        QStringLiteral("下载启动文件")))
        return false;
    // Progress moves in fixed marks, 20, 60 and 90, as steps complete; the caller sets 100.
    m_downloadProgress = 20;
    const quint16 imageService = onlineChange ? Service::OnlineChange : Service::Download;
    if (!Request(imageService, compiled.image, nullptr, QStringLiteral("下载程序")))
        return false;
    m_downloadProgress = 60;
    ByteWriter tasks;
    if (onlineChange) {
        // Sends the number of tasks, then one update code for each, and the task list itself
        // follows in both cases. A download of two tasks sends 2, New, New and then the list.
        tasks.u32le(quint32(compiled.taskUpdates.size()));
        for (quint32 code : compiled.taskUpdates)
            tasks.u32le(code);
    } else {
        // A download creates every task anew.
        const int count = vp::online::taskCount(compiled.taskList);
        tasks.u32le(quint32(count));
        for (int i = 0; i < count; ++i)
            tasks.u32le(vp::online::TaskUpdate::New);
    }
    tasks.bytes(compiled.taskList);
    if (!Request(Service::DownloadTaskConfig, tasks.data(), nullptr, QStringLiteral("下载任务配置"))
        || !Request(Service::DownloadIoDescription, compiled.ioDescription, nullptr, QStringLiteral("下载输入输出描述"))
        || !Request(Service::DownloadProjectInfo, compiled.programInfo, nullptr, QStringLiteral("下载工程信息")))
        return false;
    // Hardware configuration is optional: an empty one is left out and does not fail the download.
    if (!compiled.ioConfig.isEmpty()
        && !Request(Service::DefineIoConfig, compiled.ioConfig, nullptr, QStringLiteral("下载硬件配置")))
        return false;
    // Comes after all parts of the program have been accepted; the byte names memory as the
    // source.
    ByteWriter done;
    done.u8(vp::online::kDownloadFromMemory);
    if (!Request(Service::DownloadDone, done.data(), nullptr, QStringLiteral("下载完成")))
        return false;
    m_downloadProgress = 90;
    // The image's first block deleted the symbol file; it follows now.
    return TransferResult(m_link->writeFile(dir + name + QStringLiteral(".iec"),
                                            QString::fromLatin1(vp::online::kSymbolFileName), m_timeoutMs),
                          QStringLiteral("下载符号文件"));
}

bool COnlineContainer::DownloadProjectToMemory()
{
    const auto failed = [this](const QString& text) {
        if (!text.isEmpty())
            Report(text);
        emit SignalDownloadStatusChanged(DownloadFailed);
        return false;
    };
    if (!Station())
        return failed(QString());
    vp::online::CompiledImage compiled;
    QString why;
    if (!g_imageSource || !g_imageSource(compiled, why))
        return failed(QStringLiteral("下载失败：没有可下载的编译结果%1，请重新编译工程！")
                          .arg(why.isEmpty() ? QString() : QStringLiteral("（%1）").arg(why)));
    const QString dir = CAppGlobalFunc::GetProjectFileDir();
    const QString name = CAppGlobalFunc::GetProjectName();
    if (!QFileInfo::exists(dir + name + QStringLiteral(".iec")) || !bootFileIntact(dir + name + QStringLiteral(".vp")))
        return failed(QStringLiteral("下载失败：编译结果不完整或已损坏，请重新编译工程！"));

    const bool simulator = m_simTarget;
    // Remembered because a session that was already online continues after the download, while a
    // connection opened just for it is closed.
    const bool wasOnline = isOnline(m_state);
    if (!DownloadConnection(true, why))
        return failed(why);
    m_downloadProgress = 0;
    emit SignalDownloadStatusChanged(DownloadRunning);
    const bool ok = SendMemoryImage(compiled, false);
    // Tested before ok, since after a timeout HandleTimeout has reported the error and reset
    // everything.
    if (!m_link)
        return failed(QString());  // timed out: already offline
    if (!ok) {
        if (!simulator && !wasOnline)
            Leave(false);
        return failed(QStringLiteral("下载失败：控制器拒绝了下载"));
    }
    HardwareDownloaded();
    if (simulator)
        CAppGlobalFunc::SetSimDownloadProjectFlag(1);
    else
        CAppGlobalFunc::SetDownloadProjectFlag(1);
    if (wasOnline) {
        // The controller now runs what was compiled. This must be cleared before RebuildReadList,
        // which would otherwise define an empty list.
        m_programChanged = false;
        // Recorded now, so that the next poll does not announce the same stop a second time.
        m_plcState = vp::online::PlcState::Stopped;
        RebuildReadList();
        emit SignalStopStatus();
    } else if (!simulator) {
        Leave(false);
    }
    m_downloadProgress = 100;
    emit SignalDownloadStatusChanged(DownloadFinished);
    return true;
}

// Judges the compiled image alone, without asking the target. Whether the target runs the right
// base program is left to the callers.
bool COnlineContainer::ImageMayReplace(const vp::online::CompiledImage& compiled, QString& why)
{
    // Online change keeps the data area as it is: a moved or retyped
    // variable, another force-mark offset, function count or task set would
    // corrupt data or run the wrong tasks.
    if (!compiled.onlineChange) {
        why = compiled.refusal.isEmpty() ? QStringLiteral("变量布局、函数数目或任务已改变") : compiled.refusal;
        return false;
    }
    // One update code is needed for each task, and all must be Kept. With two tasks and the codes
    // Kept and New the change is refused.
    bool tasksKept = !compiled.taskUpdates.isEmpty()
                     && compiled.taskUpdates.size() == vp::online::taskCount(compiled.taskList);
    for (quint32 code : qAsConst(compiled.taskUpdates))
        tasksKept = tasksKept && code == vp::online::TaskUpdate::Kept;
    if (!tasksKept) {
        why = QStringLiteral("任务已改变");
        return false;
    }
    if (compiled.baseIdentity == 0) {
        why = QStringLiteral("不知道编译结果所替换的程序");
        return false;
    }
    return true;
}

// The identity can be trusted when the result is true. A short reply still writes to the variable
// but returns false.
bool COnlineContainer::RunningIdentity(quint32& identity)
{
    QByteArray reply;
    if (!Request(Service::ReadIdentity, QByteArray(), &reply, QStringLiteral("读取程序标识")))
        return false;
    ByteReader r(reply);
    r.u16le();
    identity = r.u32le();
    return r.ok();
}

// Collects the image and decides whether it may go in while the program stays. On failure why
// holds the reason. With askTarget false nothing is sent, so the answer is quick but says nothing
// about the program in the controller.
bool COnlineContainer::OnlineChangeImage(vp::online::CompiledImage& compiled, QString& why, bool askTarget)
{
    if (!isOnline(m_state)) {
        why = QStringLiteral("没有在线");
        return false;
    }
    if (!g_imageSource || !g_imageSource(compiled, why)) {
        if (why.isEmpty())
            why = QStringLiteral("没有编译结果");
        return false;
    }
    if (!ImageMayReplace(compiled, why))
        return false;
    if (!askTarget)
        return true;
    // The change was computed against one program; the target must run it.
    quint32 running = 0;
    if (!RunningIdentity(running))
        return (why = QStringLiteral("无法读取控制器中的程序标识")), false;
    // The update holds relative to its base program only, so another one in the controller rules
    // it out.
    if (running != compiled.baseIdentity) {
        why = QStringLiteral("控制器中的程序不是此次修改的基础");
        return false;
    }
    return true;
}

// Suited to enabling a command, since it causes no traffic. OnlineChange can still refuse later,
// when it compares the running identity.
bool COnlineContainer::CanOnlineChange(QString* why)
{
    vp::online::CompiledImage compiled;
    QString reason;
    const bool ok = OnlineChangeImage(compiled, reason, false);
    if (why)
        *why = reason;
    return ok;
}

bool COnlineContainer::SendOnlineChange(const vp::online::CompiledImage& compiled)
{
    m_onlineChangeBusy = true;
    m_downloadProgress = 0;
    const bool ok = SendMemoryImage(compiled, true);
    // Cleared before the result is looked at, so neither failure path leaves the flag set.
    m_onlineChangeBusy = false;
    if (!m_link)
        return false;  // timed out: already offline
    if (!ok) {
        Report(QStringLiteral("在线修改失败"));
        return false;
    }
    m_downloadProgress = 100;
    m_programChanged = false;
    // The run state is noted as Stopped, in step with the stop signal that OnlineChange sends.
    m_plcState = vp::online::PlcState::Stopped;
    HardwareDownloaded();
    CAppGlobalFunc::SetDownloadProjectFlag(1);
    if (m_linkToSimulator)
        CAppGlobalFunc::SetSimDownloadProjectFlag(1);
    return true;
}

bool COnlineContainer::OnlineChange()
{
    // Stops a second change from starting while the first one waits for the target.
    if (m_onlineChangeBusy)
        return false;
    vp::online::CompiledImage compiled;
    QString why;
    m_onlineChangeBusy = true;
    const bool allowed = OnlineChangeImage(compiled, why, true);
    m_onlineChangeBusy = false;
    if (!allowed) {
        // Without a link nothing is added: after a timeout the user has already been told.
        if (m_link)
            Report(kFullDownloadText.arg(why));
        return false;
    }
    if (!SendOnlineChange(compiled))
        return false;
    // Places of new variables are known now; the read list starts anew.
    RebuildReadList();
    emit SignalStopStatus();
    return true;
}

// --- run control ----------------------------------------------------------------------------

bool COnlineContainer::RunController()
{
    // A debug task halted at a breakpoint runs on first; when the program
    // itself still runs, that is all 运行 has to do.
    if (m_halted) {
        if (!SendDebugCommand(vp::DebugStep::RunToBreakpoint, tagDebugBPRecord()))
            return false;
        // If the PLC itself is not running, releasing the debug task is not enough and the Start
        // service follows.
        if (m_plcState == vp::online::PlcState::Running) {
            emit SignalRunStatus();
            return true;
        }
    }
    const bool ok = SimpleService(Service::Start, QByteArray(), QStringLiteral("运行"));
    if (ok) {
        // Stored at once instead of waiting for the poll, so the next poll finds no difference and
        // the signal is not repeated. StopController does the same.
        m_plcState = vp::online::PlcState::Running;
        emit SignalRunStatus();
    }
    return ok;
}

bool COnlineContainer::StopController()
{
    const bool ok = SimpleService(Service::Stop, QByteArray(), QStringLiteral("停止"));
    if (ok) {
        m_plcState = vp::online::PlcState::Stopped;
        emit SignalStopStatus();
    }
    return ok;
}

bool COnlineContainer::PauseTask()
{
    return SimpleService(Service::Suspend, QByteArray(), QStringLiteral("暂停任务"));
}

// The result is kept and returned after the signal, which goes out whether or not the reset
// worked; the window would otherwise stay locked after a failure.
bool COnlineContainer::ResetService(quint16 service, const QString& what)
{
    const bool ok = SimpleService(service, QByteArray(), what);
    // The workbench locks its window for a reset until this signal.
    emit SiganlUnLockerMainFrame();
    return ok;
}

bool COnlineContainer::WarmReset()
{
    return ResetService(Service::WarmReset, QStringLiteral("暖复位"));
}

bool COnlineContainer::ColdReset()
{
    return ResetService(Service::ColdReset, QStringLiteral("冷复位"));
}

bool COnlineContainer::HotReset()
{
    return ResetService(Service::HotReset, QStringLiteral("热复位"));
}

bool COnlineContainer::ClearController()
{
    ByteWriter w;
    w.u8(vp::online::kClearProgramFlag);
    return SimpleService(Service::ClearController, w.data(), QStringLiteral("清除控制器"));
}

// Returns the number of cycles the target says it ran, or -1 if the call failed or the reply was
// too short.
int COnlineContainer::StepCycles(quint16 n)
{
    ByteWriter w;
    w.u16le(n);
    int ran = -1;
    WithConnection(QStringLiteral("单步运行周期"), [&]() {
        QByteArray reply;
        if (!Request(Service::CycleStep, w.data(), &reply, QStringLiteral("单步运行周期")))
            return false;
        ByteReader r(reply);
        r.u16le();
        const quint32 cycles = r.u32le();
        if (r.ok())
            ran = int(cycles);
        return r.ok();
    });
    return ran;
}

// --- values ---------------------------------------------------------------------------------

bool COnlineContainer::Prepare(QList<PreparedValue>& list, CBaseDB* var, const QString& value)
{
    PreparedValue p;
    QString error;
    if (!BuildVarAddress(var, p.address, error)) {
        Report(error);
        return false;
    }
    // A string's size comes from its address, since it depends on the declaration; other types
    // have a fixed size on the wire.
    const int size = var->GetTypeID() == vp::TypeId::String ? p.address.size : vp::online::wireSize(var->GetTypeID());
    if (!vp::online::encodeValue(*var, size, value, p.bytes, &error)) {
        Report(QStringLiteral("%1：%2").arg(var->GetName(), error));
        return false;
    }
    p.var = var;
    p.text = value;
    // The list changes last, so text that cannot be encoded leaves an earlier value for the
    // variable in place.
    Merge(list, p);
    return true;
}

// Keeps one entry per variable. A new value replaces the old one at the same position: after 5 and
// then 7 for one variable the list holds 7 alone.
void COnlineContainer::Merge(QList<PreparedValue>& list, const PreparedValue& value)
{
    for (PreparedValue& old : list)
        if (old.var == value.var) {
            old = value;
            return;
        }
    list << value;
}

bool COnlineContainer::PresetValue(CBaseDB* var, const QString& value)
{
    if (!var)
        return false;
    // Blank text withdraws the preset and counts as success, even when there was none.
    if (value.trimmed().isEmpty()) {
        // Runs backwards so that a removal does not shift the entries still to be visited.
        for (int i = m_presets.size() - 1; i >= 0; --i)
            if (m_presets.at(i).var == var)
                m_presets.removeAt(i);
        return true;
    }
    return Prepare(m_presets, var, value);
}

QString COnlineContainer::PresetValueOf(const CBaseDB* var) const
{
    for (const PreparedValue& p : m_presets)
        if (p.var && p.var.data() == var)
            return p.text;
    return QString();
}

bool COnlineContainer::PrepareWriteValue(CBaseDB* var, const QString& value)
{
    return Prepare(m_writes, var, value);
}

bool COnlineContainer::PrepareForceValue(CBaseDB* var, const QString& value)
{
    vp::online::VarAddress address;
    QString error;
    // A failed address is not reported here. Prepare builds the address again and reports the
    // error, so the user sees it once.
    if (BuildVarAddress(var, address, error) && address.forceMark.isEmpty()) {
        Report(QStringLiteral("%1：函数的局部变量不能强制").arg(var->GetName()));
        return false;
    }
    return Prepare(m_forces, var, value);
}

// With all set, the presets go out together with the prepared writes. With keep set, the prepared
// writes remain for another send. A failed request discards nothing.
bool COnlineContainer::WriteVars(bool all, bool keep)
{
    if (!isOnline(m_state)) {
        Report(QStringLiteral("写入失败：没有在线"));
        return false;
    }
    // Works on a copy, so presets merged in do not end up in m_writes. For a variable in both
    // lists the preset wins, as it is merged later.
    QList<PreparedValue> writes = m_writes;
    if (all)
        for (const PreparedValue& p : qAsConst(m_presets))
            if (p.var)
                Merge(writes, p);
    ByteWriter w;
    // Holds the place of the count, which is filled in at offset 0 once the entries with a null
    // variable have been skipped.
    w.u32le(0);
    quint32 count = 0;
    for (const PreparedValue& p : qAsConst(writes)) {
        if (!p.var)
            continue;
        w.bytes(p.address.descriptor).bytes(p.bytes);
        ++count;
    }
    if (count == 0) {
        Report(QStringLiteral("没有要写入的变量值"));
        return false;
    }
    w.patchU32le(0, count);
    const bool ok = Request(Service::WriteVar, w.data(), nullptr, QStringLiteral("写入变量"));
    if (ok && !keep)
        m_writes.clear();
    if (ok && all)
        m_presets.clear();
    return ok;
}

// Builds the complete force list from m_forces, not just the additions. An empty result means that
// no usable entry is left.
QByteArray COnlineContainer::ForceListRequest() const
{
    // List kind 1: pairs of {variable, value} and {its force mark, 1}.
    ByteWriter w;
    w.u16le(1).u32le(0);
    quint32 pairs = 0;
    for (const PreparedValue& p : m_forces) {
        if (!p.var)
            continue;
        w.bytes(p.address.descriptor).bytes(p.bytes).u32le(0);
        w.bytes(p.address.forceMark).u8(1);
        ++pairs;
    }
    // The count sits at offset 2, right behind the 16-bit list kind.
    w.patchU32le(2, pairs);
    return pairs ? w.take() : QByteArray();
}

bool COnlineContainer::ForceVars(bool all)
{
    if (!isOnline(m_state)) {
        Report(QStringLiteral("强制失败：没有在线"));
        return false;
    }
    // Put back if the request fails, so m_forces keeps matching the list the target last accepted.
    const QList<PreparedValue> before = m_forces;
    QList<PreparedValue> used;
    if (all) {
        for (const PreparedValue& p : qAsConst(m_presets)) {
            if (!p.var)
                continue;
            // What the program would overwrite, or a function's local,
            // is not forced: said, and left preset.
            if (!p.var->IsForcible()) {
                Report(QStringLiteral("%1：变量没有设置为可强制").arg(p.var->GetName()));
                continue;
            }
            if (p.address.forceMark.isEmpty()) {
                Report(QStringLiteral("%1：函数的局部变量不能强制").arg(p.var->GetName()));
                continue;
            }
            // Presets join the list before it is sent, because the target gets the old forces and
            // the new ones together. With all false the present list is sent as it stands.
            Merge(m_forces, p);
            used << p;
        }
    }
    const QByteArray request = ForceListRequest();
    if (request.isEmpty()) {
        Report(QStringLiteral("没有要强制的变量值"));
        return false;
    }
    if (!Request(Service::ForceVariables, request, nullptr, QStringLiteral("强制变量"))) {
        m_forces = before;
        return false;
    }
    // Presets leave their list after the target has accepted them; on failure they remain for
    // another attempt.
    for (const PreparedValue& p : qAsConst(used))
        for (int i = m_presets.size() - 1; i >= 0; --i)
            if (m_presets.at(i).var == p.var)
                m_presets.removeAt(i);
    for (const PreparedValue& p : qAsConst(m_forces))
        if (p.var)
            p.var->SetManu(true);
    return true;
}

// The argument has no influence. The marks on the variables and the list are cleared after the
// target has confirmed.
bool COnlineContainer::ReleaseAllVars(bool)
{
    if (!isOnline(m_state)) {
        Report(QStringLiteral("释放失败：没有在线"));
        return false;
    }
    if (!Request(Service::ReleaseVariables, QByteArray(), nullptr, QStringLiteral("释放强制变量")))
        return false;
    for (const PreparedValue& p : qAsConst(m_forces))
        if (p.var)
            p.var->SetManu(false);
    m_forces.clear();
    return true;
}

// Releases single variables by sending a new list without them: with A, B and C forced, releasing
// B sends A and C.
bool COnlineContainer::ReleaseVars(const QList<CBaseDB*>& vars)
{
    if (!isOnline(m_state)) {
        Report(QStringLiteral("释放失败：没有在线"));
        return false;
    }
    QList<PreparedValue> rest;
    for (const PreparedValue& p : qAsConst(m_forces))
        if (p.var && !vars.contains(p.var.data()))
            rest << p;
    // With nothing left to force, ForceListRequest would return an empty request, so the service
    // that releases everything is used.
    if (rest.isEmpty()) {
        for (CBaseDB* v : vars)
            if (v)
                v->SetManu(false);
        return ReleaseAllVars(true);
    }
    const QList<PreparedValue> before = m_forces;
    m_forces = rest;
    if (!Request(Service::ForceVariables, ForceListRequest(), nullptr, QStringLiteral("释放强制变量"))) {
        m_forces = before;
        return false;
    }
    for (CBaseDB* v : vars)
        if (v)
            v->SetManu(false);
    return true;
}

// Reads the values once, outside the monitoring cycle. One variable without an address fails the
// whole read, whereas RebuildReadList merely leaves such a variable out.
bool COnlineContainer::ReadVarValues(const QList<CBaseDB*>& vars, QStringList& values)
{
    values.clear();
    if (!isOnline(m_state)) {
        Report(QStringLiteral("读取变量失败：没有在线"));
        return false;
    }
    QList<vp::online::VarAddress> addresses;
    ByteWriter w;
    w.u32le(quint32(vars.size()));
    for (CBaseDB* var : vars) {
        vp::online::VarAddress address;
        QString error;
        if (!BuildVarAddress(var, address, error)) {
            Report(error);
            return false;
        }
        w.bytes(address.descriptor);
        addresses << address;
    }
    // The target keeps one read list: the monitoring list is replaced here
    // and defined again below.
    m_listDefined = false;
    QByteArray reply;
    // An empty vars gives false here before anything is sent.
    bool ok = !vars.isEmpty() && Request(Service::DefineVarList, w.data(), nullptr, QStringLiteral("定义读取列表")) &&
              Request(Service::ReadVarList, QByteArray(), &reply, QStringLiteral("读取变量"));
    if (ok) {
        ByteReader r(reply);
        r.u16le();  // result
        r.u16le();  // 0x1111
        r.u16le();  // access
        r.u32le();  // controller time
        const quint16 states = r.u16le();
        for (int i = 0; i < states; ++i)
            r.u16le();
        // Values are decoded as decimal whatever base the user chose for display; ReadTaskStates
        // converts the texts back to numbers.
        constexpr int kDecimal = 2;
        for (int i = 0; i < vars.size() && r.ok(); ++i) {
            // Each entry starts with a flag byte, and value bytes follow just when it is not zero.
            // An unreadable variable adds an empty text, so values keeps the same order and length
            // as vars.
            const quint8 readable = r.u8();
            const QByteArray bytes = readable ? r.bytes(addresses.at(i).size) : QByteArray();
            values << (readable ? vp::online::decodeValue(vars.at(i)->GetTypeID(), bytes, kDecimal) : QString());
        }
        ok = r.ok() && values.size() == vars.size();
        if (!ok)
            Report(QStringLiteral("读取变量失败：应答无效"));
    }
    // The monitoring list is restored after a failed read too. After a timeout the state is no
    // longer online and nothing is left to restore.
    if (isOnline(m_state))
        RebuildReadList();
    return ok;
}

// Finds each task's status and cycle count among its diagnostic variables by offset and reads them
// all in one request. True with an empty list means no task offers both variables.
bool COnlineContainer::ReadTaskStates(QList<vp::online::TaskState>& states)
{
    states.clear();
    CStation* st = Station();
    if (!st)
        return false;
    // Two fields of each record: the status and the executed cycles.
    constexpr int kStatusField = CTask::kDiagStatusOffset, kCountField = CTask::kDiagCountOffset;
    QList<CBaseDB*> fields;
    for (CTask* task : st->Tasks().GetTaskList()) {
        CBaseDB* status = nullptr;
        CBaseDB* count = nullptr;
        for (const QString& name : task ? task->GetDiagVarList() : QStringList()) {
            CBaseDB* var = nullptr;
            const int at = task->diagVarOffset(name);
            if ((at == kStatusField || at == kCountField) && st->GetDBContainer().LookUp(name, var))
                (at == kStatusField ? status : count) = var;
        }
        // A task with just one of the two is left out, because the fields must stay in strict
        // pairs for the indexes below.
        if (!status || !count)
            continue;
        fields << status << count;
        states << vp::online::TaskState{task->GetName(), 0, 0};
    }
    if (fields.isEmpty())
        return true;
    QStringList values;
    if (!ReadVarValues(fields, values)) {
        states.clear();
        return false;
    }
    for (int i = 0; i < states.size(); ++i) {
        // Task i owns the values at 2i and 2i+1: the second task, i = 1, takes numbers 2 and 3.
        states[i].status = values.value(2 * i).toInt();
        states[i].cycles = values.value(2 * i + 1).toUInt();
    }
    return true;
}

// Reports a line for each faulted task but sends one signal at the end. If the states cannot be
// read, the failed read has been reported where it arose and nothing is added.
void COnlineContainer::ReportTaskFaults()
{
    QList<vp::online::TaskState> states;
    if (!ReadTaskStates(states))
        return;
    bool faulted = false;
    for (const vp::online::TaskState& state : qAsConst(states))
        if (state.faulted()) {
            Report(vp::online::taskFaultText(state));
            faulted = true;
        }
    if (faulted)
        emit SignalTaskFault();
}

QStringList COnlineContainer::ForcedVarNames() const
{
    QStringList names;
    for (const PreparedValue& p : m_forces)
        if (p.var)
            names << p.var->GetName();
    return names;
}

void COnlineContainer::ShowForceVarList()
{
    // While online the target must answer this request before the dialog opens. The reply is not
    // evaluated: the rows come from m_forces, and so the list can be shown offline too.
    if (isOnline(m_state) && !Request(Service::ReadForceList, QByteArray(), nullptr, QStringLiteral("读取强制列表")))
        return;
    QList<QPair<QString, QString>> rows;
    for (const PreparedValue& p : qAsConst(m_forces))
        if (p.var)
            rows << qMakePair(p.var->GetName(), p.text);
    CDlgForceVarList dialog(rows);
    vp::ui::host().exec(&dialog);
}

// --- debugging ------------------------------------------------------------------------------

quint16 COnlineContainer::DebugTaskNumber() const
{
    return vp::online::debugTaskNumber(Station());
}

// Maps a step code to its service and sends the debug task's number. The breakpoint record has no
// effect, which is why RunController may pass an empty one.
bool COnlineContainer::SendDebugCommand(int code, const tagDebugBPRecord&)
{
    quint16 service = 0;
    switch (code) {
    case vp::DebugStep::RunToBreakpoint: service = Service::Continue; break;
    case vp::DebugStep::StepOut: service = Service::StepOut; break;
    case vp::DebugStep::StepOver: service = Service::StepOver; break;
    case vp::DebugStep::StepIn: service = Service::StepIn; break;
    default: return false;
    }
    if (!isOnline(m_state))
        return false;
    ByteWriter w;
    w.u16le(DebugTaskNumber());
    if (!Request(service, w.data(), nullptr, QStringLiteral("调试命令")))
        return false;
    m_halted = false;
    // Makes OnCycle ask for the call stack on each tick until the task halts again.
    m_stepPending = true;
    CAppGlobalFunc::SetEnableBPCtrl(false);
    // A short step may have finished already, so the stack is read at once. The result is that of
    // this read: false can also follow a command the target accepted.
    return ReadCallStack();
}

bool COnlineContainer::ReadCallStack()
{
    return ReadCallStack(false);
}

// With onlyWhenHalted, a task that still runs leaves the station's stack and the execution arrow
// untouched, so the polling does not redraw the editors on every tick.
bool COnlineContainer::ReadCallStack(bool onlyWhenHalted)
{
    CStation* st = Station();
    if (!st || !isOnline(m_state))
        return false;
    const quint16 task = DebugTaskNumber();
    ByteWriter w;
    w.u16le(task);
    QByteArray reply;
    if (!Request(Service::CallStack, w.data(), &reply, QStringLiteral("读取调用栈")))
        return false;
    ByteReader r(reply);
    r.u16le();
    const quint16 length = r.u16le();
    const quint16 halted = r.u16le();
    QList<tagCallStackRec> stack;
    for (int i = 0; i < length && r.ok(); ++i) {
        tagCallStackRec rec;
        const quint16 pou = r.u16le();
        const quint16 line = r.u16le();
        rec.w1 = r.u32le();  // frame
        rec.w3 = r.u32le();  // value the call passed: the FB instance
        rec.w2 = r.u32le();  // return offset
        rec.w0 = quint32(pou) | (quint32(line) << 16);
        stack << rec;
    }
    std::unique_ptr<CBreakPoint> stop;
    // All records are read even after the match, so that r.ok() covers the whole reply. The first
    // record of the debug task is the one used.
    for (int i = 0; i < halted && r.ok(); ++i) {
        const quint16 haltTask = r.u16le();
        r.u8();  // halted flag
        r.u8();  // kind
        const quint16 pou = r.u16le();
        const quint16 line = r.u16le();
        const quint32 hits = r.u32le();
        if (haltTask != task || stop)
            continue;
        stop = std::make_unique<CBreakPoint>(pou, line);
        // The target counts hits in 32 bits and the breakpoint holds 16, so 70000 is shown as
        // 65535.
        stop->SetExeCount(quint16(qMin<quint32>(hits, 0xFFFF)));
        QString name;
        CAppGlobalFunc::GetPouNameByPouIndex(pou, name);
        stop->SetPouName(name);
    }
    // Checked before anything is stored; a truncated reply leaves the previous stack and halt
    // state in place.
    if (!r.ok()) {
        Report(QStringLiteral("读取调用栈失败：应答无效"));
        return false;
    }
    if (onlyWhenHalted && !stop)
        return true;
    st->CallStackList() = stack;
    // Worked out before stop.release() below empties the pointer. With no halt, null is passed on
    // and the execution arrow goes away.
    m_halted = stop != nullptr;
    if (m_halted)
        m_stepPending = false;
    // The step and run-to-breakpoint commands are offered while halted.
    CAppGlobalFunc::SetEnableBPCtrl(m_halted);
    st->SetCurrentExeBP(stop.release());
    CAppGlobalFunc::UpdateCallStackList();
    emit SignalRefreshBP();
    return true;
}

// Sends the user's breakpoints in one request when a debug session goes online. True also when
// there is nothing to send; false means the request failed, and EnterOnline then checks whether
// the link survived.
bool COnlineContainer::SendAllBreakPoints()
{
    CStation* st = Station();
    CBaseCplContainer* cpl = st ? st->GetBaseCplContainer() : nullptr;
    if (!st || !cpl)
        return true;
    const quint16 task = DebugTaskNumber();
    ByteWriter w;
    w.u16le(0);
    quint16 count = 0;
    QList<SentBreakPoint> sent;
    for (const _CBreakPointStruct* bp : qAsConst(*st->UserBPs().GetAllUserBreakPoint())) {
        // Index 0 stands for a POU that has not been compiled; its breakpoints are skipped
        // silently.
        const quint16 code = cpl->GetPOUIndex(bp->pou);
        if (code == 0)
            continue;
        // Each record takes 32 bytes: 10 bytes of fields and 22 zeros. SetBreakPoint writes the
        // same layout, so a change must be made in both places.
        w.u8(0).u16le(code).u16le(bp->line).u16le(task).u16le(0).u8(bp->enabled ? 1 : 0).zeros(22);
        sent << SentBreakPoint{code, bp->line};
        ++count;
    }
    if (count == 0)
        return true;
    w.patchU16le(0, count);
    if (!Request(Service::SetBreakpoints, w.data(), nullptr, QStringLiteral("设置断点")))
        return false;
    // Remembered after the target has accepted them. OnCycle watches for a halt while this list is
    // not empty.
    m_sentBreakPoints = sent;
    return true;
}

void COnlineContainer::BreakPointCommand(int code, int)
{
    if (!isOnline(m_state))
        return;
    const quint16 task = DebugTaskNumber();
    switch (code) {
    case vp::BreakPointCommand::DeleteAll: {
        if (m_sentBreakPoints.isEmpty())
            return;
        ByteWriter w;
        w.u16le(quint16(m_sentBreakPoints.size()));
        // Here the task precedes the POU code and line, while a record for setting a breakpoint
        // has it after them.
        for (const SentBreakPoint& bp : qAsConst(m_sentBreakPoints))
            w.u8(0).u16le(task).u16le(bp.code).u16le(bp.line);
        // The record is cleared on success. Switching all breakpoints off or on leaves it alone,
        // as they remain in the target.
        if (Request(Service::DeleteBreakpoints, w.data(), nullptr, QStringLiteral("删除断点")))
            m_sentBreakPoints.clear();
        break;
    }
    case vp::BreakPointCommand::DisableAll:
        Request(Service::DebugOff, QByteArray(), nullptr, QStringLiteral("禁用断点"));
        break;
    case vp::BreakPointCommand::EnableAll:
        Request(Service::DebugOn, QByteArray(), nullptr, QStringLiteral("使能断点"));
        break;
    default:
        break;
    }
}

bool COnlineContainer::SetBreakPoint(const QString& pou, quint16 line, bool enabled)
{
    if (!isOnline(m_state))
        return true;  // sent when going online
    CStation* st = Station();
    const quint16 code = st && st->GetBaseCplContainer() ? st->GetBaseCplContainer()->GetPOUIndex(pou) : 0;
    // Without a compiled index the target could not place the breakpoint, so the user is told to
    // expect none.
    if (code == 0) {
        Report(QStringLiteral("设置断点失败：%1没有编译").arg(pou));
        return false;
    }
    ByteWriter w;
    // One record behind a count of 1, in the layout SendAllBreakPoints uses.
    w.u16le(1).u8(0).u16le(code).u16le(line).u16le(DebugTaskNumber()).u16le(0).u8(enabled ? 1 : 0).zeros(22);
    if (!Request(Service::SetBreakpoints, w.data(), nullptr, QStringLiteral("设置断点")))
        return false;
    m_sentBreakPoints << SentBreakPoint{code, line};
    return true;
}

// Offline there is nothing to delete in a target, so the call succeeds at once.
bool COnlineContainer::DeleteBreakPoint(const QString& pou, quint16 line)
{
    if (!isOnline(m_state))
        return true;
    CStation* st = Station();
    const quint16 code = st && st->GetBaseCplContainer() ? st->GetBaseCplContainer()->GetPOUIndex(pou) : 0;
    ByteWriter w;
    w.u16le(1).u8(0).u16le(DebugTaskNumber()).u16le(code).u16le(line);
    if (!Request(Service::DeleteBreakpoints, w.data(), nullptr, QStringLiteral("删除断点")))
        return false;
    // Removes all matching entries, since setting the same line twice adds it twice. Going
    // backwards keeps the remaining indexes valid.
    for (int i = m_sentBreakPoints.size() - 1; i >= 0; --i)
        if (m_sentBreakPoints.at(i).code == code && m_sentBreakPoints.at(i).line == line)
            m_sentBreakPoints.removeAt(i);
    return true;
}

bool COnlineContainer::EnableBreakPoint(const QString& pou, quint16 line, bool enable)
{
    if (!isOnline(m_state))
        return true;
    CStation* st = Station();
    const quint16 code = st && st->GetBaseCplContainer() ? st->GetBaseCplContainer()->GetPOUIndex(pou) : 0;
    ByteWriter w;
    // The delete record extended by a 16-bit on or off value. The list of sent breakpoints stays
    // as it is, because a disabled one is still in the target.
    w.u16le(1).u8(0).u16le(DebugTaskNumber()).u16le(code).u16le(line).u16le(enable ? 1 : 0);
    return Request(Service::EnableBreakpoints, w.data(), nullptr, QStringLiteral("使能断点"));
}

// --- files ----------------------------------------------------------------------------------

bool COnlineContainer::TransferResult(LinkResult result, const QString& what)
{
    // Does for file transfers what Request does for services: a timeout ends the session, another
    // failure is reported and the link stays.
    if (result == LinkResult::TimedOut) {
        HandleTimeout();
        return false;
    }
    if (result != LinkResult::Ok) {
        Report(QStringLiteral("%1失败").arg(what));
        return false;
    }
    return true;
}

bool COnlineContainer::DownloadUserProject()
{
    const QString path = CAppGlobalFunc::GetProjectFilePath();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        Report(QStringLiteral("下载用户工程失败：工程文件不存在，请先保存工程！"));
        return false;
    }
    const QString what = QStringLiteral("下载用户工程");
    return WithConnection(what, [&]() {
        // Transfers call the link directly and so bypass the BusyScope in Request. Without this
        // one, a monitoring tick could start a read during the transfer.
        BusyScope busy(this);
        const QString remote = QString::fromLatin1(vp::online::kUserProjectName);
        return TransferResult(m_link->writeFile(path, remote, m_timeoutMs), what);
    });
}

bool COnlineContainer::UploadUserProject()
{
    vp::ui::FileRequest request{nullptr, QStringLiteral("上传用户工程"), CAppGlobalFunc::GetProjectFileDir(),
                                QStringLiteral("UserProject.vpk"), QStringLiteral("工程文件 (*.vpk)"), true, false};
    // The destination is chosen before connecting, so cancelling costs no login and a slow choice
    // holds no session open.
    const QStringList files = vp::ui::host().fileDialog(request);
    if (files.isEmpty())
        return false;
    const QString what = QStringLiteral("上传用户工程");
    return WithConnection(what, [&]() {
        BusyScope busy(this);
        const QString remote = QString::fromLatin1(vp::online::kUserProjectName);
        return TransferResult(m_link->readFile(remote, files.first(), m_timeoutMs), what);
    });
}

bool COnlineContainer::SendUserFile(const QString& path, quint8, int)
{
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        Report(QStringLiteral("发送用户文件失败：文件不存在"));
        return false;
    }
    const QString what = QStringLiteral("发送用户文件");
    return WithConnection(what, [&]() {
        BusyScope busy(this);
        return TransferResult(m_link->writeFile(path, QFileInfo(path).fileName(), m_timeoutMs), what);
    });
}

bool COnlineContainer::ReadUserFile()
{
    bool ok = false;
    const QString remote = vp::ui::host()
                               .getText(nullptr, QStringLiteral("读取用户文件"),
                                        QStringLiteral("控制器上的文件名："), QString(), &ok)
                               .trimmed();
    // A cancelled prompt and a blank name both end the action quietly. The name also serves as the
    // suggestion for the local file.
    if (!ok || remote.isEmpty())
        return false;
    vp::ui::FileRequest request{nullptr, QStringLiteral("保存用户文件"), CAppGlobalFunc::GetProjectFileDir(), remote,
                                QString(), true, false};
    const QStringList files = vp::ui::host().fileDialog(request);
    if (files.isEmpty())
        return false;
    const QString what = QStringLiteral("读取用户文件");
    return WithConnection(what, [&]() {
        BusyScope busy(this);
        return TransferResult(m_link->readFile(remote, files.first(), m_timeoutMs), what);
    });
}

bool COnlineContainer::ReadSoeInfo()
{
    // A fixed answer that needs no connection.
    Report(QStringLiteral("当前目标不提供SOE信息"));
    return false;
}

// --- dialogs --------------------------------------------------------------------------------

void COnlineContainer::ShowCommunicationSetting()
{
    CStation* st = Station();
    CDlgCommSetting dialog;
    // Without a station the dialog shows default values, and its last argument says that no
    // station stands behind them.
    const tagCommDefaults comm = st ? st->CommDefaults() : tagCommDefaults();
    dialog.setValues(ipText(comm.address), comm.port, m_timeoutMs, m_loginMode, st != nullptr);
    if (vp::ui::host().exec(&dialog) != QDialog::Accepted)
        return;
    const int oldTimeout = m_timeoutMs;
    const int oldMode = m_loginMode;
    SetConnectTimeOut(dialog.timeoutMs());
    SetLoginMode(dialog.loginMode());
    // Compared after the setters have applied their limits: entering 50 when 100 ms is stored
    // gives 100 again and counts as no change.
    bool changed = oldTimeout != m_timeoutMs || oldMode != m_loginMode;
    if (st && (st->CommDefaults().address != dialog.address() || st->CommDefaults().port != dialog.port())) {
        st->CommDefaults().address = dialog.address();
        st->CommDefaults().port = dialog.port();
        // Address and port belong to the project, so it is marked as modified. The timeout and
        // login mode are held by this container.
        CAppGlobalFunc::SetModifiedProjectFlag(1);
        changed = true;
    }
    if (changed)
        emit SiganlProjectModify();
}

void COnlineContainer::ShowControl()
{
    CDlgControl dialog;
    // The buttons call the same methods as other callers do, so a failure is reported in the
    // output window. The dialog is local, and its connections end with it.
    connect(&dialog, &CDlgControl::runRequested, this, &COnlineContainer::RunController);
    connect(&dialog, &CDlgControl::stopRequested, this, &COnlineContainer::StopController);
    connect(&dialog, &CDlgControl::warmResetRequested, this, &COnlineContainer::WarmReset);
    connect(&dialog, &CDlgControl::coldResetRequested, this, &COnlineContainer::ColdReset);
    connect(&dialog, &CDlgControl::hotResetRequested, this, &COnlineContainer::HotReset);
    vp::ui::host().exec(&dialog);
}

void COnlineContainer::OnProjectClose()
{
    // Signals are wanted here, so that editors still open can leave their online view.
    if (m_state != vp::OnlineState::Idle)
        Leave(true);
    // Prepared values survive Leave but not the project, since they refer to its variables.
    m_writes.clear();
    m_forces.clear();
    m_presets.clear();
    m_simTarget = false;
}

// --- monitoring -----------------------------------------------------------------------------

void COnlineContainer::OnMonitorVarChange(int state)
{
    // Notifications with any other number are ignored. The slot is connected from EnterOnline
    // until Leave.
    if (state == 2 && isOnline(m_state))
        RebuildReadList();
}

namespace {

// The variable a monitor record stands for: its own for a plain one, the
// member or element of its father's variable otherwise. Null when a
// subscript is no constant: that element moves with a value the program
// computes, which a fixed read list cannot follow.
CBaseDB* recordVariable(CArrayMonitorInfo* record, int depth = 0)
{
    // The depth limit ends the recursion should the chain of fathers be very long or lead back to
    // itself.
    if (!record || depth > 64)
        return nullptr;
    CBaseDB* found = nullptr;
    switch (record->GetArrayMonitorInfoType()) {
    case ArrayMonitorVariable: return record->GetOrdinaryVar();
    case ArrayMonitorMember: {
        CBaseDB* owner = recordVariable(record->GetFatherInfo(), depth + 1);
        const CBaseDB* member = record->GetOrdinaryVar();
        // The member is looked up by name in the owner that was just resolved, which gives the
        // variable of that particular instance and not the one in the type.
        return owner && member && owner->Lookup(member->GetName(), found) ? found : nullptr;
    }
    case ArrayMonitorElement: {
        CBaseDB* array = recordVariable(record->GetFatherInfo(), depth + 1);
        QStringList indexes;
        for (const CArrayMonitorInfo* index : qAsConst(*record->GetArrayMonitorInfoList())) {
            if (!index || index->GetArrayMonitorInfoType() != ArrayMonitorConstIndex)
                return nullptr;
            indexes << QString::number(index->GetConstIndexValue());
        }
        // Several subscripts form one key: 2 and 3 give [2,3]. A record without subscripts yields
        // null.
        const QString subscript = QLatin1Char('[') + indexes.join(QLatin1Char(',')) + QLatin1Char(']');
        return array && !indexes.isEmpty() && array->Lookup(subscript, found) ? found : nullptr;
    }
    default: return nullptr;
    }
}

}  // namespace

// Replaces the list of variables the target returns on each poll. The order in m_readList must
// equal the order of the descriptors sent, because RefreshOnlineValues matches values to entries
// by position.
void COnlineContainer::RebuildReadList()
{
    m_readList.clear();
    m_listDefined = false;
    if (!isOnline(m_state))
        return;
    QStringList missing;
    ByteWriter w;
    w.u32le(0);
    // The read list's reply is the only place where the controller tells
    // its run state and the access level: with no variable to monitor (no
    // editor open, no address, another program in the controller) the list
    // is defined empty, so 运行 and 停止 still follow the controller.
    const QList<CBaseDB*> vars = m_programChanged ? QList<CBaseDB*>() : CAppGlobalFunc::GetOnlineMonitorList();
    const auto add = [&](CBaseDB* var, const QString& monitorKey) {
        ReadEntry entry;
        QString error;
        if (!BuildVarAddress(var, entry.address, error)) {
            // A variable without an address is left out of both lists and named in one message, so
            // the others are still monitored.
            missing << error;
            return;
        }
        entry.var = var;
        entry.monitorKey = monitorKey;
        w.bytes(entry.address.descriptor);
        m_readList << entry;
    };
    for (CBaseDB* var : vars)
        add(var, QString());
    // The element and member texts the editors show are kept by the station
    // as monitor records: each is read as the variable it names.
    CStation* st = Station();
    if (st && !m_programChanged)
        for (const QString& key : st->MonitorArrayKeys()) {
            CArrayMonitorInfo* record = nullptr;
            // Records that no editor currently refers to are skipped, which keeps the poll short.
            if (st->LookupMonitorArray(key, record) && record && record->GetOnlineRefNum() > 0)
                if (CBaseDB* var = recordVariable(record))
                    add(var, key);
        }
    if (!missing.isEmpty() && !m_addressReported) {
        // Once per session: the same variables come back on every change.
        m_addressReported = true;
        Report(QStringLiteral("以下变量无法在线监视：") + missing.join(QStringLiteral("；")));
    }
    // Counts the entries that got an address, which can be fewer than were asked for.
    w.patchU32le(0, quint32(m_readList.size()));
    m_listDefined = Request(Service::DefineVarList, w.data(), nullptr, QStringLiteral("定义监视列表"));
    // Entries are dropped if the target did not take the list; RefreshOnlineValues then does
    // nothing until the next rebuild.
    if (!m_listDefined)
        m_readList.clear();
}

void COnlineContainer::OnCycle()
{
    // A tick that falls into a running request is dropped, not queued; the next one comes a cycle
    // later.
    if (m_busy > 0 || !isOnline(m_state))
        return;
    RefreshOnlineValues();
    // A task waiting at a breakpoint leaves the PLC state "running" (the
    // target's other tasks run on), so while breakpoints are set or a step
    // is on its way the call stack says whether the debug task halted.
    CStation* st = Station();
    // The link and state are tested again because the refresh just above may have timed out.
    if (!m_halted && m_link && isOnline(m_state) && st && st->GetIsDebugMode() &&
        (m_stepPending || !m_sentBreakPoints.isEmpty()))
        ReadCallStack(true);
}

bool COnlineContainer::RefreshOnlineValues()
{
    if (!m_listDefined || !isOnline(m_state))
        return false;
    QByteArray reply;
    if (!Request(Service::ReadVarList, QByteArray(), &reply, QStringLiteral("读取监视变量")))
        return false;
    ByteReader r(reply);
    r.u16le();  // result
    r.u16le();  // 0x1111
    const quint16 access = r.u16le();
    r.u32le();  // controller time
    const quint16 states = r.u16le();
    // Starts from the known state, so a reply without any states causes no change. The first one
    // is taken and the rest are read past to reach the values.
    quint16 plc = m_plcState;
    for (int i = 0; i < states; ++i) {
        const quint16 s = r.u16le();
        if (i == 0)
            plc = s;
    }
    // Fetched on every poll, so a new number base shows at the next refresh.
    const int base = vp::online::options::numberBase();
    for (const ReadEntry& entry : qAsConst(m_readList)) {
        const quint8 readable = r.u8();
        if (!r.ok())
            break;
        const int size = entry.address.size;
        // An unreadable entry has no value bytes in the reply. Reading some anyway would shift all
        // entries after it.
        const QByteArray bytes = readable ? r.bytes(size) : QByteArray();
        if (!r.ok())
            break;
        // Skipped after its bytes have been consumed, so the following entries stay aligned.
        if (!entry.var)
            continue;
        const QString value = readable ? vp::online::decodeValue(*entry.var, bytes, base) : QString();
        entry.var->SetOnlineValue(value);
        // A record the editors gave up meanwhile is gone from the station.
        CArrayMonitorInfo* record = nullptr;
        if (!entry.monitorKey.isEmpty() && Station() && Station()->LookupMonitorArray(entry.monitorKey, record) &&
            record)
            record->SetOnlineValue(value);
    }
    if (!r.ok()) {
        Report(QStringLiteral("读取监视变量失败：应答无效"));
        return false;
    }
    // Sent once after all variables are set, so a view redraws one time per poll.
    emit SignalRefreshOnlineValue();

    // A level of 0 is not taken over; the last known level stays.
    if (access != 0 && access != m_access) {
        m_access = access;
        CAppGlobalFunc::setOnlineAccess(access);
        emit SignalOnlineAccessChange();
        emit SignalOnlineAccessStatusBarChange(access);
    }
    if (plc != m_plcState) {
        // Stored before the signals, so that a slot which causes another poll does not announce
        // the same change again.
        m_plcState = plc;
        if (plc == vp::online::PlcState::Running) {
            emit SignalRunStatus();
        } else if (plc == vp::online::PlcState::Stopped) {
            emit SignalStopStatus();
            // A fault of a task's code stops the program: the output window
            // says which task and why, and the run state shows the error,
            // not only that it stopped.
            ReportTaskFaults();
        }
    }
    // The test of m_halted keeps the stack from being read again on every poll while the program
    // waits.
    if (plc == vp::online::PlcState::Halted && !m_halted)
        ReadCallStack();
    return true;
}
