// The Online menu: download, online, simulation, run control, values and
// the debug commands; the reports of the online container; the states of
// the online and debug commands (the rules of MenuRules applied to the main
// window's actions).

#include "CommandActions.h"

#include "../CEditorMainWin.h"
#include "../CStatusBar.h"
#include "../QRecentMenu.h"
#include "../docks/DockWindows.h"
#include "../workwin/CHWWorkWin.h"
#include "../workwin/CWorkWin.h"
#include "dialogs/DialogDebugTask.h"
#include "projecttree/CProMgrDockWin.h"

#include <base/Paths.h>
#include <compile/CCplContainer.h>
#include <iectextedit/CSTEditorWin.h>
#include <iectextedit/CSTPOU.h>
#include <online/COnlineContainer.h>
#include <online/SimulatorLauncher.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/ServiceContainers.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <common/UiHost.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QDebug>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

namespace {

// An id that is not in the map reads as unchecked, so a window without that command gives false
// instead of failing.
bool checkedAction(const QMap<int, QAction*>& actions, int id)
{
    QAction* a = actions.value(id, nullptr);
    return a && a->isChecked();
}

// Gives 0 when there is no station or it has no online container. That is the value the callers
// take for offline, so "no project" and "not connected" look the same to the menu rules.
int onlineState()
{
    CStation* station = CAppGlobalFunc::GetStation();
    CBaseOnlineContainer* online = station ? station->GetBaseOnlineContainer() : nullptr;
    return online ? online->GetOnlineState() : 0;
}

// This text is the key passed to CloseWorkWinByName and not just a caption: it has to equal the
// name the log window goes by, or the window stays open.
const QString kOperationLog = QStringLiteral("操作日志");
// The frame's commands that stay off while online (new, open, save, save
// as, recent projects, exit, options, password, library update, operation
// log, device import).
const QList<int> kOfflineOnlyIds = {10100, 10200, 10400, 10500, 10800, 10900, 30700, 31300, 31400, 31000, 30820};

CEditorMainWin* mainWin()
{
    return vp::frame::FrameMainWin();
}

QAction* actionOf(int id)
{
    return vp::frame::FrameAction(id);
}

// An id for which the frame has no action is skipped, so callers can switch a fixed set of ids
// without testing each one.
void enableId(int id, bool enable)
{
    if (QAction* a = actionOf(id))
        a->setEnabled(enable);
}

// The online container of the open document (none without a station).
COnlineContainer* container()
{
    CStation* station = CAppGlobalFunc::GetStation();
    return station ? qobject_cast<COnlineContainer*>(station->GetBaseOnlineContainer()) : nullptr;
}

// Narrower than the test GetOnlineState() != 0 used by doDownload and doEnterMonitor: a nonzero
// state that is neither of these two is not offline there, yet gets false here, so the value
// commands stay idle in it.
bool isOnlineState(int state)
{
    return state == vp::OnlineState::OnlineSimulator || state == vp::OnlineState::OnlineController;
}

void closeOperationLog()
{
    if (CEditorMainWin* w = mainWin())
        w->CloseWorkWinByName(kOperationLog);
}

// The commands of the recent-projects submenu go with the menu's own
// action; the others by id.
void setOfflineOnlyEnabled(CEditorMainWin* w, bool enable, bool withOnline)
{
    // A copy is taken because 50300 may be appended. Only doSimMonitoring asks for that; the other
    // three callers leave 50300 as the menu rules have just set it.
    QList<int> ids = kOfflineOnlyIds;
    if (withOnline)
        ids << 50300;
    w->SetActionsEnabled(ids, enable);
    if (QRecentMenu* recent = w->GetRecentMenu())
        recent->menuAction()->setEnabled(enable);
}

// With one task, no debug task yet and the debug mode on, that task is the
// one debugged.
void takeSingleTaskForDebug()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || !station->GetIsDebugMode() || !station->DebugTaskName().isEmpty())
        return;
    // With two or more tasks the name stays empty, because the choice would be arbitrary. A name
    // that is already set is kept, which the test above ensures.
    const QList<CTask*>& tasks = station->Tasks().GetTaskList();
    if (tasks.size() == 1)
        station->DebugTaskName() = tasks.first()->GetName();
}

// The number is taken in host order with the first octet highest: 0xC0A80001 becomes 192.168.0.1.
QString dottedAddress(quint32 address)
{
    return QHostAddress(address).toString();
}

void reportGeneral(const QString& text)
{
    CGlobalFunc::OutputInformation(text, vp::OutputWindow::General, true, false);
}

// Asked when the controller runs the program the compiled one was linked
// against: whether it goes in by online change (the values kept) or in full,
// and, when only a full download is possible, why. Either way the
// controller stops the program when the download is done.
vp::online::DownloadWay askDownloadWay(const vp::online::DownloadOffer& offer)
{
    const QString full = QStringLiteral("完整下载：重新下载整个程序，所有变量恢复初始值。");
    const QString stopped = QStringLiteral("下载后程序处于停止状态。");
    // The placeholders differ between the two texts: with an online change %1 is the full download
    // sentence and %2 the stop notice, otherwise %1 is the reason, %2 the full download and %3 the
    // stop notice. The strings go in with one multi-argument arg() call, so a percent sign
    // followed by a digit inside the refusal text is not taken for another placeholder.
    const QString text =
        offer.onlineChange
            ? QStringLiteral("控制器中运行的是本工程修改前的程序，此次修改可以在线修改。\n\n"
                             "在线修改：只替换程序代码，变量保持当前值。\n%1\n\n%2")
                  .arg(full, stopped)
            : QStringLiteral("控制器中运行的是本工程修改前的程序，但此次修改不能在线修改：%1。\n\n只能%2\n\n%3")
                  .arg(offer.refusal.isEmpty() ? QStringLiteral("程序结构已改变") : offer.refusal, full, stopped);
    QMessageBox box(QMessageBox::Question, QStringLiteral("下载方式"), text, QMessageBox::NoButton, mainWin());
    box.setObjectName(QStringLiteral("downloadWay"));
    // Null when an online change is not possible. The comparison after the dialog tests this
    // pointer first, because clickedButton() can be null too, and two null pointers would
    // otherwise count as choosing the online change.
    QPushButton* change =
        offer.onlineChange ? box.addButton(QStringLiteral("在线修改"), QMessageBox::AcceptRole) : nullptr;
    // Only one button takes the accept role: the online change when it is offered, the full
    // download when it is the sole way forward. The default button follows the same choice.
    QPushButton* whole = box.addButton(QStringLiteral("完整下载"),
                                       offer.onlineChange ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(change ? change : whole);
    box.setEscapeButton(cancel);
    vp::ui::host().exec(&box);
    if (change && box.clickedButton() == change)
        return vp::online::DownloadWay::OnlineChange;
    if (box.clickedButton() == whole)
        return vp::online::DownloadWay::Full;
    // Reached by the cancel button, by Escape, which is mapped to it, and by a box that ended with
    // no button clicked. Nothing is downloaded on an unclear answer.
    return vp::online::DownloadWay::Cancel;
}

void setSimulationTexts(bool online)
{
    if (QAction* sim = actionOf(50400)) {
        sim->setText(online ? QStringLiteral("退出仿真(&U)") : QStringLiteral("仿真(&U)"));
        sim->setToolTip(online ? QStringLiteral("退出仿真") : QStringLiteral("仿真"));
    }
}

// Whether the compiled outputs are on disk for going online again: the
// station's flag, or the compile container's outputs of the current model.
bool diskOutputAvailable(CStation* station)
{
    if (!station)
        return false;
    // The flag settles the question when it is set; the compile container is asked for its files
    // only when it is not. A missing container then counts as no output.
    if (station->DiskOutputFlag())
        return true;
    auto* cpl = qobject_cast<CCplContainer*>(station->GetBaseCplContainer());
    return cpl && cpl->CPLGetDiskFile(station, vp::CplTarget::Either);
}

std::function<quint32()>& simulationClock()
{
    // A function-local static is built on first use, so a clock can be installed at any moment,
    // even during static initialisation. The reference lets setSimulationClock and
    // simulationSeconds share the one object.
    static std::function<quint32()> clock;
    return clock;
}

quint32 simulationSeconds()
{
    // An installed clock replaces the system time, which makes the port chosen by doSimulation
    // predictable. Installing an empty function brings the system time back.
    if (simulationClock())
        return simulationClock()();
    return QDateTime::currentDateTime().toTime_t();
}

// The simulator's output is read and its last part kept, so that a chatty
// simulator never stalls on a full pipe.
constexpr int kSimulatorLogLimit = 16 * 1024;
// Starts of the simulator when other programs take its port before it binds
// it.
constexpr int kSimulatorStarts = 5;

}  // namespace

namespace vp::frame {

void setSimulationClock(std::function<quint32()> clock)
{
    simulationClock() = std::move(clock);
}

}  // namespace vp::frame

// The run or stop report the controller gave last in this session (51200,
// 51300), 0 before the first.
int& COnlineAction::lastRunReport()
{
    // Static because the value crosses objects: the run report arrives at action 51200 and the
    // stop report at 51300, while doOnlineAccessChange, running in 50300, reads it back. The entry
    // and exit reports reset it to 0.
    static int report = 0;
    return report;
}

COnlineAction::COnlineAction(QObject* parent) : CBaseAction(parent), m_unlockTimer(new QTimer)
{
    // Each command owns a timer, but it runs only after a reset. When it expires it calls the same
    // slot as the container's own unlock signal, so both ways of ending the wait share one path.
    m_unlockTimer->setSingleShot(true);
    connect(m_unlockTimer, SIGNAL(timeout()), this, SLOT(onSiganlUnLockerMainFrame()));
}

COnlineAction::~COnlineAction()
{
    // The timer was created without a parent, so nothing else deletes it.
    delete m_unlockTimer;
}

void COnlineAction::ConnectOnlineSignals()
{
    // The singleton is used instead of container() because the signals can then be connected with
    // no station present. The switch on the id gives each report to one command: 50300 handles
    // entry, exit, access and unlocking, 51200 the run report, 51300 stop and fault, 50000 the
    // download progress. Commands with other ids connect nothing.
    COnlineContainer* online = COnlineContainer::GetInstance();
    switch (m_id) {
    case 50300:
        connect(online, SIGNAL(SignalOnlineEntrance()), this, SLOT(doMonitoring()));
        connect(online, SIGNAL(SignalOnlineAccessChange()), this, SLOT(doOnlineAccessChange()));
        connect(online, SIGNAL(SignalOnlineAccessStatusBarChange(int)), this,
                SLOT(doOnlineAccessStatusBarChange(int)));
        connect(online, SIGNAL(SignalOnlineExit()), this, SLOT(doEixtedMonitor()));
        connect(online, SIGNAL(SignalSimOnlineEntrance()), this, SLOT(doSimMonitoring()));
        connect(online, SIGNAL(SignalSimOnlineExit()), this, SLOT(doEixtedSimMonitor()));
        connect(online, SIGNAL(SiganlUnLockerMainFrame()), this, SLOT(onSiganlUnLockerMainFrame()));
        break;
    case 51200:
        connect(online, SIGNAL(SignalRunStatus()), this, SLOT(doRunResponse()));
        break;
    case 51300:
        connect(online, SIGNAL(SignalStopStatus()), this, SLOT(doStopResponse()));
        connect(online, SIGNAL(SignalTaskFault()), this, SLOT(doTaskFaultResponse()));
        break;
    case 50000:
        connect(online, SIGNAL(SignalDownloadStatusChanged(int)), this, SLOT(onSignalDownloadStatusChanged(int)));
        break;
    default:
        break;
    }
}

bool COnlineAction::IsFrameCommand() const
{
    // More than one action object can carry the same id. The report slots test this so that just
    // the object the frame has registered under the id changes menus, docks and status bar;
    // otherwise one signal would be applied several times.
    return actionOf(m_id) == this;
}

void COnlineAction::SwitchOnlineMenus(int event)
{
    CEditorMainWin* w = nullptr;
    if (!GetEditorMainWin(w))
        return;
    const QMap<int, QAction*> actions = w->GetActionMap();
    // All four actions have to be present before anything is changed, so a menu set that is only
    // partly built is left alone instead of being switched in part.
    for (const int id : {50300, 30000, 50000, 51200})
        if (!actions.value(id, nullptr))
            return;

    vp::frame::OnlineSwitchState s;
    s.projectOnline = CAppGlobalFunc::GetOnlineProjectFlag() != 0;
    s.station = CAppGlobalFunc::GetStation() != nullptr;
    s.compiled = CAppGlobalFunc::GetCompileProjectFlag() != 0;
    s.downloaded = CAppGlobalFunc::GetDownloadProjectFlag() != 0;
    s.isNew = CAppGlobalFunc::GetNewProjectFlag() != 0;
    s.projectType = CAppGlobalFunc::GetProjectType();
    s.state = onlineState();
    s.debugChecked = checkedAction(actions, 50500);
    s.workWinOpen = w->GetCurWorkWin() != nullptr;
    // The rule decides from the event and this snapshot alone, so every fact it needs has to be
    // put into s first. What follows only carries out its result, and takes entries out of
    // r.changes as they are handled specially.
    vp::frame::OnlineSwitchResult r = vp::frame::SwitchOnlineMenusRule(event, s);

    // The device imports change only as a pair.
    if (!actions.value(30810, nullptr) || !actions.value(30820, nullptr)) {
        r.changes.remove(30810);
        r.changes.remove(30820);
    }
    if (r.changes.contains(vp::frame::kRecentMenuId)) {
        if (QRecentMenu* recent = w->GetRecentMenu())
            recent->menuAction()->setEnabled(*r.changes.value(vp::frame::kRecentMenuId).enabled);
        r.changes.remove(vp::frame::kRecentMenuId);
    }
    // Cut, copy, paste, delete and the input assistant go through the
    // frame's list switch.
    QList<int> editIds;
    for (const int id : {20300, 20400, 20500, 20600, 20900})
        if (r.changes.contains(id)) {
            // A change for one of these ids counts as switching it off, as the false in the list
            // call below shows. The entry is removed so that the general loop does not handle the
            // same action again.
            editIds << id;
            r.changes.remove(id);
        }
    if (!editIds.isEmpty())
        w->SetActionsEnabled(editIds, false);
    for (auto it = r.changes.cbegin(); it != r.changes.cend(); ++it)
        if (QAction* a = actions.value(it.key(), nullptr)) {
            // Enabled and checked are separate optional values: an entry may carry one without the
            // other, and the one that is missing leaves that property of the action as it is.
            if (it->enabled)
                a->setEnabled(*it->enabled);
            if (it->checked)
                a->setChecked(*it->checked);
        }
    if (r.refreshUndoRedo)
        w->RefreshUndoRedo();
    if (!r.closingSteps)
        return;
    // The edit state has to be set before the hardware pages are refreshed, since
    // UpdateParmEnabled reads what this call has just given their nodes. Reversed, the pages would
    // show the state from before the switch.
    w->SetWorkWinsEdited(r.edited);
    // Every page of an open hardware window takes the edit state its node
    // was just given.
    for (CWorkWin* win : w->GetWorkWinList())
        if (auto* hardware = qobject_cast<CHWWorkWin*>(win))
            hardware->UpdateParmEnabled();
    w->SetWorkWinsShow(r.show);
    w->SetEditorToolBarsEnabled(r.edited);
}

// Called with 0 after leaving, 2 in simulation and 4 online with a controller. The entry and exit
// slots call it after SwitchOnlineMenus, so where both rules touch an action this one has the last
// word; doOnlineAccessChange depends on the opposite order when it applies the run report again.
void COnlineAction::SetOnlineAccessMenus(int kind)
{
    CEditorMainWin* w = nullptr;
    if (!GetEditorMainWin(w))
        return;
    const QMap<int, QAction*> actions = w->GetActionMap();
    CStation* station = CAppGlobalFunc::GetStation();
    vp::frame::OnlineAccessState s;
    s.station = station != nullptr;
    s.compiled = CAppGlobalFunc::GetCompileProjectFlag() != 0;
    s.downloaded = CAppGlobalFunc::GetDownloadProjectFlag() != 0;
    s.isNew = CAppGlobalFunc::GetNewProjectFlag() != 0;
    s.projectType = CAppGlobalFunc::GetProjectType();
    s.access = CAppGlobalFunc::getOnlineAccess();
    s.debugChecked = checkedAction(actions, 50500);
    s.debugMode = station && station->GetIsDebugMode();
    const vp::frame::ActionChanges changes = vp::frame::SetOnlineAccessMenusRule(kind, s);
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        if (QAction* a = actions.value(it.key(), nullptr)) {
            if (it->enabled)
                a->setEnabled(*it->enabled);
            if (it->checked)
                a->setChecked(*it->checked);
        }
}

void COnlineAction::onMenuSelect()
{
    switch (m_id) {
    case 50000: doDownload(); break;
    case 50100: doDownloadUserProject(); break;
    case 50200: doUploadUserProject(); break;
    case 50300: doEnterMonitor(); break;
    case 50400: doSimulation(); break;
    case 50500: doDebug(); break;
    case 50600: doStepOver(); break;
    case 50700: doSetDebugTask(); break;
    case 50800: doBreakPointWin(); break;
    case 50900: doStepOut(); break;
    case 51000: doStepIn(); break;
    case 51100: doBreakpointRun(); break;
    case 51200: doRun(); break;
    case 51300: doStop(); break;
    case 51400: doWarmReset(); break;
    case 51500: doColdReset(); break;
    case 51600: doHotReset(); break;
    case 51700: doClearControl(); break;
    case 51800: doWrite(); break;
    case 51900: doForce(); break;
    case 52000: doAllRelease(); break;
    case 52100: doForceVarList(); break;
    case 52400: doCommunicationSetting(); break;
    case 52600: doControl(); break;
    case 52900: doCallStackWin(); break;
    case 53100: doReadSoeInfo(); break;
    default: break;  // 53000 (pause) keeps no click
    }
}

// --- download and online ----------------------------------------------------------------------

void COnlineAction::doDownload()
{
    CEditorMainWin* w = mainWin();
    if (w) {
        // This and the closing of the log come before the checks, so they also happen when the
        // download is then refused.
        w->EnableEditActions(false);
        w->CloseWorkWinByName(kOperationLog);
    }
    COnlineContainer* online = container();
    if (!online || online->GetOnlineState() != 0)
        return;
    // Moving the focus to the main window makes an input field that commits on losing focus do so
    // before the compile flag is read below.
    if (w)
        w->setFocus(Qt::OtherFocusReason);
    if (CAppGlobalFunc::GetCompileProjectFlag() == 0) {
        CAppGlobalFunc::OutputInformation(QStringLiteral("工程编辑结束后未编译,请重新编译!"), 0, true, false, 1);
        return;
    }
    CAppGlobalFunc::CloseAllDetailDialog();
    // The target must point at the controller before the download starts, because the simulation
    // sets the same switch to true. The function passed to DownloadProject is the question about
    // online change or full download.
    online->SetSimulationTarget(false);
    online->DownloadProject(askDownloadWay);
}

void COnlineAction::doDownloadUserProject()
{
    if (COnlineContainer* online = container()) {
        closeOperationLog();
        online->DownloadUserProject();
    }
}

void COnlineAction::doUploadUserProject()
{
    if (COnlineContainer* online = container()) {
        closeOperationLog();
        online->UploadUserProject();
    }
}

void COnlineAction::doEnterMonitor()
{
    CEditorMainWin* w = mainWin();
    if (w) {
        w->setFocus(Qt::OtherFocusReason);
        w->EnableEditActions(false);
    }
    COnlineContainer* online = container();
    if (!online || !CFileAction::IsProjectOpen())
        return;
    // The command is a toggle: in any state but 0 it leaves. This stands before the compile check,
    // so a project edited while online can still be taken offline.
    if (online->GetOnlineState() != 0) {
        online->GoOffline();
        return;
    }
    if (CAppGlobalFunc::GetCompileProjectFlag() == 0) {
        CAppGlobalFunc::OutputInformation(QStringLiteral("工程编辑结束后未重新编译,无法直接在线!"), 0, true, false, 1);
        return;
    }
    CGlobalFunc::OutputClearAll(vp::OutputWindow::General);
    online->GoOnline();
    // A new session starts without a step-in pending from the last one; doStepIn sets this flag to
    // 1.
    CAppGlobalFunc::SetStepInStrikeFlag(0);
    takeSingleTaskForDebug();
}

// --- simulation -------------------------------------------------------------------------------

int COnlineAction::SimulationPortAt(quint32 seconds)
{
    return vp::online::simulationPortAt(seconds);
}

void COnlineAction::StopSimulatorProcess()
{
    COnlineContainer* online = COnlineContainer::GetInstance();
    QProcess* process = online->SimProcess;
    if (!process)
        return;
    // The order matters. The link is closed while the process still exists, then its signals are
    // cut so that the kill reaches neither the slots nor the output handler, and then the kill is
    // awaited for at most three seconds before the object is deleted. Clearing SimProcess makes a
    // second call do nothing, which lets doSimulation call this on every failure path.
    online->StopSimulatorLink();
    process->disconnect();
    process->kill();
    process->waitForFinished(3000);
    delete process;
    online->SimProcess = nullptr;
}

void COnlineAction::doSimulation()
{
    CStation* station = CAppGlobalFunc::GetStation();
    COnlineContainer* online = container();
    if (!station || !online || !CFileAction::IsProjectOpen())
        return;
    CEditorMainWin* w = mainWin();
    QAction* simulation = actionOf(50400);
    if (w)
        w->setFocus(Qt::OtherFocusReason);
    const int state = online->GetOnlineState();
    CAppGlobalFunc::SetSimDownloadProjectFlag(0);
    if (state != 0) {
        // Only the menu texts are put back here. The process is ended by doEixtedSimMonitor, once
        // the container signals that the simulation was left.
        if (online->GoOffline() == 1 && simulation)
            setSimulationTexts(false);
        return;
    }

    // A start that failed leaves its process object in SimProcess. It has to go before start()
    // puts a new pointer there, or the old object would be lost.
    StopSimulatorProcess();
    // The download goes to whatever listens on the port: with none of the
    // range free there is no simulator to start.
    const int port = SimulationPortAt(simulationSeconds());
    // Shared by the first search and the search after a port conflict. The range in the message
    // includes its last port, hence the count minus one.
    const auto noFreePort = [online] {
        online->SetSimulationTarget(false);
        CGlobalFunc::OutputClearAll(vp::OutputWindow::General);
        reportGeneral(QStringLiteral("端口%1-%2均被占用，无法启动仿真模拟器！")
                          .arg(vp::online::kFirstSimulationPort)
                          .arg(vp::online::kFirstSimulationPort + vp::online::kSimulationPortCount - 1));
    };
    if (port == 0) {
        noFreePort();
        return;
    }
    const QString program = vp::paths::simulatorProgram();
    // The helpers start, started30s and output capture this variable by reference, so after a
    // restart they work on the new process and not on the deleted one. The read handler inside
    // start captures the pointer by value, since it belongs to that one process.
    QProcess* process = nullptr;
    const auto start = [&](int on) {
        process = new QProcess;
        online->SimProcess = process;
        connect(process, SIGNAL(stateChanged(QProcess::ProcessState)), this, SLOT(showState(QProcess::ProcessState)));
        connect(process, SIGNAL(finished(int, QProcess::ExitStatus)), this,
                SLOT(showFinished(int, QProcess::ExitStatus)));
        process->setProcessChannelMode(QProcess::MergedChannels);
        // The process is also the context object, so the connection ends with it. The log keeps
        // its tail: 16000 bytes held plus 1000 new ones make 17000, of which the last 16384 stay
        // and the oldest 616 are dropped.
        QObject::connect(process, &QProcess::readyReadStandardOutput, process, [process] {
            QByteArray log = process->property("simulatorLog").toByteArray() + process->readAllStandardOutput();
            if (log.size() > kSimulatorLogLimit)
                log = log.right(kSimulatorLogLimit);
            process->setProperty("simulatorLog", log);
        });
        // The port is noted on the station before the launch. The connection loop reads it back
        // from there to know which port turned out to be taken.
        station->SimulationPort() = on;
        qDebug() << "port:   " << on;
        vp::online::startSimulator(*process, program, on);
    };
    // The simulator is launched before the compile, so it can come up while the compiler works.
    // The price is that a failed compile has to stop it again.
    start(port);

    auto* cpl = qobject_cast<CCplContainer*>(station->GetBaseCplContainer());
    // Compiled outputs are used again only when the simulation compile flag is 1 and the container
    // gets its simulator files. In every other case the project is compiled now, and without a
    // compile container the start is given up.
    const bool compiled =
        CAppGlobalFunc::GetSimuCompileProjectFlag() == 1 && cpl && cpl->CPLGetDiskFile(station, vp::CplTarget::Simulator);
    if (!compiled && (!cpl || !cpl->CPLProjectCompile(station, 0, false, false))) {
        // The compiler has said why.
        StopSimulatorProcess();
        online->SetSimulationTarget(false);
        return;
    }
    if (w && w->GetProMgrDockWin())
        w->GetProMgrDockWin()->RefreshTreeItems();

    // Whether the process started; when not, it says so (the process object
    // stays in the slot until the next start or stop).
    const auto started30s = [&] {
        // Returns at once when the process is already running, as it may well be after a long
        // compile. On failure the error text is taken from the process object, which is why that
        // object is not deleted here.
        if (process->waitForStarted(30000))
            return true;
        CGlobalFunc::OutputClearAll(vp::OutputWindow::General);
        reportGeneral(QStringLiteral("仿真模拟器打开失败，请确认软件是否正常安装！"));
        reportGeneral(QStringLiteral("错误信息：") + process->errorString());
        online->SetSimulationTarget(false);
        return false;
    };
    if (!started30s())
        return;
    if (w)
        w->RefreshCrossReference();

    // What the simulator wrote so far, taken from its output now (the
    // connection loop runs no events).
    const auto output = [&process] {
        // Adds to the same property as the read handler in start, so it does not matter which of
        // the two takes the bytes: the log stays whole and under the same limit.
        QByteArray log = process->property("simulatorLog").toByteArray() + process->readAllStandardOutput();
        if (log.size() > kSimulatorLogLimit)
            log = log.right(kSimulatorLogLimit);
        process->setProperty("simulatorLog", log);
        return log;
    };
    int starts = 1;
    QElapsedTimer started;
    started.start();
    bool connected = false;
    // Two limits hold: ten attempts, and five seconds since the last start. The pause alone takes
    // 500 ms a round, so ten rounds need about five seconds even if connecting took no time, and
    // slow connection attempts make the time limit end the loop first.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (started.elapsed() > 5000)
            break;
        // The pause before each attempt, reading what the simulator writes.
        // Another program (a simulator another workbench started in the same
        // second) may take the port between the search and this simulator's
        // bind: this one then says so, and starts again on the next free
        // port, so that nothing is sent to whatever holds the first one.
        QElapsedTimer pause;
        pause.start();
        const auto heard = vp::online::awaitSimulatorServer(*process, output, 500);
        if (pause.elapsed() < 500)
            QThread::msleep(quint32(500 - pause.elapsed()));
        if (starts < kSimulatorStarts && heard == vp::online::ServerStart::PortTaken) {
            // The port is read before the next start() overwrites it. The failed process is
            // removed first, so that the new one finds the slot empty.
            const int taken = station->SimulationPort();
            StopSimulatorProcess();
            // The search takes a number of seconds, but here it gets an offset that points one
            // past the taken port: if the first port plus 3 was taken, the argument is 4.
            const int next = SimulationPortAt(quint32(taken - vp::online::kFirstSimulationPort + 1));
            if (next == 0) {
                noFreePort();
                return;
            }
            start(next);
            ++starts;
            if (!started30s())
                return;
            // The new process gets the full five seconds and, with the counter below, the full ten
            // attempts. The total stays bounded because starts begins at 1 and a restart needs it
            // below 5, which allows four restarts.
            started.restart();
            // The loop's increment runs on continue, so -1 makes the next round attempt 0.
            attempt = -1;
            continue;
        }
        // Marks the time in which a connection to the simulator is being tried. It is taken back
        // here after a failed attempt only; on success the loop is left with the mark set.
        online->SetSimulatorConnecting(true);
        if (online->ConnectSimulator(500)) {
            connected = true;
            break;
        }
        online->SetSimulatorConnecting(false);
    }
    if (connected) {
        // The target has to be the simulator before DownloadProject is called, or the program
        // would go to the controller. This function does not go online itself:
        // onSignalDownloadStatusChanged does that once the simulation download flag is set, and it
        // also enables the action that is switched off here.
        online->SetSimulationTarget(true);
        CGlobalFunc::OutputClearAll(vp::OutputWindow::General);
        if (simulation)
            simulation->setEnabled(false);
        online->DownloadProject();
        return;
    }
    // The attempts are used up. The process is stopped and the target switched back, so that a
    // later download is not aimed at a simulator that no longer exists.
    StopSimulatorProcess();
    online->SetSimulationTarget(false);
    CGlobalFunc::OutputClearAll(vp::OutputWindow::General);
    reportGeneral(QStringLiteral("连接仿真模拟器失败，请重试！"));
}

// The connections in doSimulation name this slot and showFinished as text, so a changed name or
// signature would not be caught by the compiler and would only make the connect fail at run time.
void COnlineAction::showState(QProcess::ProcessState) {}

void COnlineAction::showFinished(int, QProcess::ExitStatus) {}

// --- run control and values -------------------------------------------------------------------

void COnlineAction::doRun()
{
    // Only the request is made here. Menus and status bar change when the controller's report
    // arrives in doRunResponse, so they show what it did and not what was asked; doStop works the
    // same way with doStopResponse.
    COnlineContainer* online = container();
    if (online && CFileAction::IsProjectOpen() && CAppGlobalFunc::GetOnlineProjectFlag())
        online->RunController();
}

void COnlineAction::doStop()
{
    COnlineContainer* online = container();
    if (online && CFileAction::IsProjectOpen() && CAppGlobalFunc::GetOnlineProjectFlag())
        online->StopController();
}

void COnlineAction::OnPauseTask()
{
    COnlineContainer* online = container();
    if (online && CFileAction::IsProjectOpen() && CAppGlobalFunc::GetOnlineProjectFlag())
        online->PauseTask();
}

void COnlineAction::Reset(int which)
{
    COnlineContainer* online = container();
    if (!online || !CFileAction::IsProjectOpen() || !CAppGlobalFunc::GetOnlineProjectFlag())
        return;
    // The interface stays locked until the container says the reset is
    // over, at the latest for the connection time-out.
    CAppGlobalFunc::UILock();
    // The lock and the timer come before the request, so a report that arrives while the reset
    // call is still running already finds a wait to end.
    m_unlockTimer->start(online->GetConnectTimeOut());
    if (which == 0)
        online->WarmReset();
    else if (which == 1)
        online->ColdReset();
    else
        online->HotReset();
}

void COnlineAction::doWarmReset()
{
    Reset(0);
}

void COnlineAction::doColdReset()
{
    Reset(1);
}

void COnlineAction::doHotReset()
{
    Reset(2);
}

void COnlineAction::onSiganlUnLockerMainFrame()
{
    // The interface is free again: every command's wait ends. A report
    // without a lock waiting for it changes nothing.
    bool pending = sender() == m_unlockTimer;
    // The container's report reaches action 50300, while the running timer belongs to the reset
    // command that took the lock. All the commands are therefore searched, and their timers
    // stopped so that none fires later into a new lock.
    if (CEditorMainWin* w = mainWin())
        for (QAction* a : w->GetActionMap())
            if (auto* command = qobject_cast<COnlineAction*>(a)) {
                pending = pending || command->m_unlockTimer->isActive();
                command->m_unlockTimer->stop();
            }
    // Covers an action that is not in the window's map and was missed by the loop.
    pending = pending || m_unlockTimer->isActive();
    m_unlockTimer->stop();
    if (pending && CAppGlobalFunc::IsUILocked())
        CAppGlobalFunc::UIUnLock();
}

void COnlineAction::doClearControl()
{
    COnlineContainer* online = container();
    if (!online)
        return;
    closeOperationLog();
    // The reverse of the value commands below: clearing is for the time when there is no online
    // session. The log window is closed in either case.
    if (!isOnlineState(online->GetOnlineState()))
        online->ClearController();
}

void COnlineAction::doWrite()
{
    COnlineContainer* online = container();
    if (online && isOnlineState(online->GetOnlineState()))
        online->WriteVars(true, false);
}

void COnlineAction::doForce()
{
    COnlineContainer* online = container();
    if (online && isOnlineState(online->GetOnlineState())) {
        // Set before ForceVars, so that the flag already holds while the variables are being
        // forced.
        CAppGlobalFunc::SetAllForceVarFlag(1);
        online->ForceVars(true);
    }
}

void COnlineAction::doAllRelease()
{
    COnlineContainer* online = container();
    if (online && isOnlineState(online->GetOnlineState()))
        online->ReleaseAllVars(true);
}

void COnlineAction::doForceVarList()
{
    COnlineContainer* online = container();
    if (online && isOnlineState(online->GetOnlineState()))
        online->ShowForceVarList();
}

void COnlineAction::doCommunicationSetting()
{
    if (COnlineContainer* online = container())
        online->ShowCommunicationSetting();
}

void COnlineAction::doControl()
{
    if (COnlineContainer* online = container())
        online->ShowControl();
}

void COnlineAction::doReadSoeInfo()
{
    COnlineContainer* online = container();
    if (!online)
        return;
    closeOperationLog();
    // As with clearing, the records are read only outside an online session; during one the
    // command just closes the log window.
    if (isOnlineState(online->GetOnlineState()))
        return;
    if (!online->ReadSoeInfo()) {
        CGlobalFunc::OutputClearAll(vp::OutputWindow::General);
        reportGeneral(QStringLiteral("SOE信息读取失败"));
    }
}

// --- reports of the online container -----------------------------------------------------------

void COnlineAction::doMonitoring()
{
    CEditorMainWin* w = mainWin();
    if (!IsFrameCommand() || !w)
        return;
    // The run state of an earlier session must not be applied again by doOnlineAccessChange before
    // this controller has reported.
    lastRunReport() = 0;
    SwitchOnlineMenus(50300);
    SetOnlineAccessMenus(4);
    if (CStatusBar* bar = w->GetStatusBar()) {
        bar->SetRunState(3);
        bar->SetOnlineText(QStringLiteral("在线"));
        if (CStation* station = CAppGlobalFunc::GetStation())
            bar->SetControllerIpText(QStringLiteral("当前控制器IP：") + dottedAddress(station->CommDefaults().address));
    }
    w->SetOnlineView(true);
    // This slot is connected only for 50300, so the action renames itself into the command for
    // leaving. The simulation slots run in 50300 too, which is why they use setSimulationTexts to
    // reach 50400 instead.
    setText(QStringLiteral("退出在线(&O)"));
    setToolTip(QStringLiteral("退出在线(Ctrl+F8)"));
    // Comes after the two menu rules, so these commands end up off whatever the rules decided.
    setOfflineOnlyEnabled(w, false, false);
    doCallStackWin();
    closeOperationLog();
}

void COnlineAction::doEixtedMonitor()
{
    CEditorMainWin* w = mainWin();
    if (!IsFrameCommand() || !w)
        return;
    lastRunReport() = 0;
    SwitchOnlineMenus(50300);
    SetOnlineAccessMenus(0);
    if (CStatusBar* bar = w->GetStatusBar())
        bar->SetRunState(3);
    setOfflineOnlyEnabled(w, true, false);
    w->SetOnlineView(false);
    // Offline nothing is granted: the access field empties.
    if (CStatusBar* bar = w->GetStatusBar()) {
        bar->SetOnlineText(QStringLiteral("离线"));
        bar->SetAccessText(QString());
        bar->SetControllerIpText(QString());
    }
    doCallStackWin();
    setText(QStringLiteral("在线(&O)"));
    setToolTip(QStringLiteral("在线(Ctrl+F8)"));
    CStation* station = CAppGlobalFunc::GetStation();
    // Without compiled outputs there is nothing to go online with or to download, so both commands
    // go off. This has to follow SwitchOnlineMenus, which may have just enabled them.
    if (!diskOutputAvailable(station))
        w->SetActionsEnabled({50300, 50000}, false);
    if (CProMgrDockWin* dock = w->GetProMgrDockWin())
        dock->CloseOnlineLibPouWindows();
    CAppGlobalFunc::ResetOnlineMonitorVar();
    if (station)
        station->DeleteAllOnLineDirectVar();
}

void COnlineAction::doSimMonitoring()
{
    CEditorMainWin* w = mainWin();
    if (!IsFrameCommand() || !w)
        return;
    lastRunReport() = 0;
    SwitchOnlineMenus(50400);
    SetOnlineAccessMenus(2);
    if (CStatusBar* bar = w->GetStatusBar())
        bar->SetRunState(3);
    w->SetOnlineView(true);
    if (CStatusBar* bar = w->GetStatusBar())
        bar->SetOnlineText(QStringLiteral("仿真"));
    setSimulationTexts(true);
    // The last argument also switches off 50300, so no controller session can be started from a
    // running simulation. Its way out is 50400, which now carries the leave text.
    setOfflineOnlyEnabled(w, false, true);
    doCallStackWin();
    CStation* station = CAppGlobalFunc::GetStation();
    // Either compile flag is enough here, since the simulation has its own compiled outputs. On
    // leaving, doEixtedSimMonitor goes by the ordinary compile flag alone.
    if (station && station->GetIsDebugMode() &&
        (CAppGlobalFunc::GetSimuCompileProjectFlag() == 1 || CAppGlobalFunc::GetCompileProjectFlag() == 1))
        w->setBPDebugWindowEnable(true);
    closeOperationLog();
}

void COnlineAction::doEixtedSimMonitor()
{
    CEditorMainWin* w = mainWin();
    if (!IsFrameCommand() || !w)
        return;
    lastRunReport() = 0;
    // The simulation is over, so the next download is aimed at the controller again before any
    // menu offers it.
    if (COnlineContainer* online = COnlineContainer::GetInstance())
        online->SetSimulationTarget(false);
    SwitchOnlineMenus(50400);
    SetOnlineAccessMenus(0);
    if (CStatusBar* bar = w->GetStatusBar())
        bar->SetRunState(3);
    // The simulator lives only as long as its session. When the start was given up earlier the
    // process is already gone and this does nothing.
    StopSimulatorProcess();
    setOfflineOnlyEnabled(w, true, false);
    w->SetOnlineView(false);
    if (CStatusBar* bar = w->GetStatusBar()) {
        bar->SetOnlineText(QStringLiteral("离线"));
        bar->SetAccessText(QString());
    }
    setSimulationTexts(false);
    if (CProMgrDockWin* dock = w->GetProMgrDockWin())
        dock->CloseOnlineLibPouWindows();
    doCallStackWin();
    CStation* station = CAppGlobalFunc::GetStation();
    if (station && station->GetIsDebugMode())
        w->setBPDebugWindowEnable(CAppGlobalFunc::GetCompileProjectFlag() == 1);
}

void COnlineAction::doOnlineAccessChange()
{
    if (!IsFrameCommand())
        return;
    COnlineContainer* online = container();
    SetOnlineAccessMenus(online && online->IsSimulationOnline() ? 2 : 4);
    // The access menus turn Run and Stop off; the controller reports its
    // state only when it changes, so the last report is applied again: a
    // running PLC must stay stoppable.
    if (lastRunReport() && CAppGlobalFunc::getOnlineAccess() != vp::OnlineAccess::ReadOnly)
        SwitchOnlineMenus(lastRunReport());
    doCallStackWin();
}

void COnlineAction::doOnlineAccessStatusBarChange(int access)
{
    CEditorMainWin* w = mainWin();
    if (!IsFrameCommand() || !w || !w->GetStatusBar())
        return;
    // Stays empty for a value that is none of the three, which clears the field instead of leaving
    // the previous right on show.
    QString text;
    if (access == vp::OnlineAccess::ReadOnly)
        text = QStringLiteral("只读");
    else if (access == 2)
        text = QStringLiteral("受限");
    else if (access == vp::OnlineAccess::ReadWrite)
        text = QStringLiteral("读写");
    w->GetStatusBar()->SetAccessText(text);
}

void COnlineAction::showRunState(int menuEvent, int runState)
{
    CEditorMainWin* w = mainWin();
    if (!IsFrameCommand() || !w)
        return;
    // With read-only access a report counts only while the idle flag is set. Otherwise it is
    // dropped whole: neither the menus nor the status bar nor the remembered report change.
    if (!CAppGlobalFunc::GetOnLineIdleFlag() && CAppGlobalFunc::getOnlineAccess() == vp::OnlineAccess::ReadOnly)
        return;
    // A menuEvent of 0 means that only the status bar changes. The fault report uses it, so the
    // remembered stop report stays valid for the next access change.
    if (menuEvent) {
        lastRunReport() = menuEvent;
        SwitchOnlineMenus(menuEvent);
    }
    if (CStatusBar* bar = w->GetStatusBar())
        bar->SetRunState(runState);
}

void COnlineAction::doRunResponse()
{
    // The status bar takes 1 for running, 0 for stopped and 2 for a task fault; the entry and exit
    // slots set 3, before any report has come.
    showRunState(51200, 1);
}

void COnlineAction::doStopResponse()
{
    showRunState(51300, 0);
}

void COnlineAction::doTaskFaultResponse()
{
    // After the stop report: the menus are those of a stopped program.
    showRunState(0, 2);
}

void COnlineAction::onSignalDownloadStatusChanged(int kind)
{
    CEditorMainWin* w = mainWin();
    if (!IsFrameCommand() || !w)
        return;
    CStation* station = CAppGlobalFunc::GetStation();
    COnlineContainer* online = container();
    // Idle means online state 0. The project commands below follow it directly, while download and
    // simulation also need a compiled project.
    const bool idle = onlineState() == 0;
    const bool compiled = CAppGlobalFunc::GetCompileProjectFlag() == 1;
    enableId(50000, idle && compiled);
    enableId(50400, idle && compiled);
    for (const int id : {30000, 10100, 10200, 10400})
        enableId(id, idle);
    // The simulation branch goes online by itself once its download is marked as done, and then
    // returns, so the controller commands further down keep their state. 50400 is enabled in any
    // case, because it is also the way out of the simulation.
    if (online && online->IsSimulationOnline()) {
        if (CAppGlobalFunc::GetSimDownloadProjectFlag()) {
            const int result = online->GoOnline();
            CAppGlobalFunc::SetStepInStrikeFlag(0);
            takeSingleTaskForDebug();
            if (result == 1)
                setSimulationTexts(true);
        }
        enableId(50400, true);
        return;
    }
    const bool downloaded = CAppGlobalFunc::GetDownloadProjectFlag() == 1;
    // Going online needs the compiled project to be the downloaded one: an edit that clears the
    // compile flag takes the command away, even though a download was made before.
    enableId(50300, idle && downloaded && compiled);
    enableId(53100, idle && downloaded && compiled);
    COptionsInfo* options = CGlobalFunc::GetOptionsInfo();
    // The signal also comes with the kind for a download still running. Leaving that one out keeps
    // the project from being saved on each progress step.
    if (downloaded && options && options->IsAutoSaveAfterDownload() &&
        kind != COnlineContainer::DownloadRunning)
        w->SaveProject();
    // The project type is looked at only when there is a station; without one the rule decides
    // alone.
    enableId(50100, vp::frame::UserProjectDownloadRule(station != nullptr, CAppGlobalFunc::GetNewProjectFlag() != 0,
                                                        compiled) &&
                        (!station || CAppGlobalFunc::GetProjectType() == vp::ProjectType::Project));
}

// --- debug ----------------------------------------------------------------------------------

tagDebugBPRecord COnlineAction::CurrentBreakPointRecord()
{
    tagDebugBPRecord record;
    // The placeholder name is what gets sent when execution is not at a breakpoint. Step still
    // sends the command then, with the record's other fields as they were constructed.
    record.pouName = QStringLiteral("N/A");
    CStation* station = CAppGlobalFunc::GetStation();
    if (const CBreakPoint* bp = station ? station->GetCurrentExeBP() : nullptr) {
        record.pouIndex = bp->GetPouIndex();
        record.line = bp->GetLineNum();
        record.pouName = bp->GetPouName();
        record.enabled = bp->GetBPEnable();
        record.exeCount = bp->GetExeCount();
    }
    return record;
}

void COnlineAction::Step(int code)
{
    COnlineContainer* online = container();
    if (online && CAppGlobalFunc::GetOnlineProjectFlag())
        online->SendDebugCommand(code, CurrentBreakPointRecord());
}

void COnlineAction::doDebug()
{
    CEditorMainWin* w = mainWin();
    CStation* station = CAppGlobalFunc::GetStation();
    if (!w || !station)
        return;
    if (isChecked()) {
        station->SetIsDebugMode(true);
        enableId(50800, true);
    } else {
        station->SetIsDebugMode(false);
        // With the debug mode off, the breakpoint window's command is disabled and its dock
        // hidden, since the user could no longer close it through the disabled command.
        enableId(50800, false);
        if (QDockWidget* dock = w->GetBottomDock(CEditorMainWin::kBreakPointDockTitle))
            dock->hide();
    }
    // The text POUs are compiled again with (or without) their debug code.
    bool marked = false;
    // Only code in text form is marked: ST and IL units directly, and for an SFC unit its ST
    // children, not the unit itself. Units in other languages are left as they are.
    for (const QString& name : station->POUs().NameList()) {
        CPOU* pou = station->POUs().Lookup(name.toUpper());
        if (!pou)
            continue;
        const quint8 language = pou->GetPOULanguage();
        if (language == vp::PouLang::ST || language == vp::PouLang::IL) {
            pou->SetPOUChanged(true);
            marked = true;
        } else if (language == vp::PouLang::SFC) {
            const CPOUContainer& children = pou->GetChildPOUMap();
            for (const QString& childName : children.NameList())
                if (CPOU* child = children.Lookup(childName); child && child->GetPOULanguage() == vp::PouLang::ST) {
                    child->SetPOUChanged(true);
                    marked = true;
                }
        }
    }
    // The outputs on disk no longer match the debug mode, so download and online wait for a new
    // compile. A project in which nothing was marked keeps both commands.
    if (marked)
        w->SetActionsEnabled({50000, 50300}, false);
}

void COnlineAction::doStepOver()
{
    COnlineContainer* online = container();
    // Kept in a variable instead of going through Step, because the code below has to know whether
    // a command went out.
    const bool sent = online && CAppGlobalFunc::GetOnlineProjectFlag();
    if (sent)
        online->SendDebugCommand(vp::DebugStep::StepOver, CurrentBreakPointRecord());
    // The ST editor's own step sends the same command: it runs only when the
    // frame sent none, so one click is one step.
    if (sent)
        return;
    CEditorMainWin* w = mainWin();
    CWorkWin* current = w ? w->GetCurWorkWin() : nullptr;
    if (!current || current->getWinType() != 20)
        return;
    // The cast gives null for a unit of another class, and the editor may be missing; in both
    // cases the click does nothing.
    if (auto* st = dynamic_cast<CSTPOU*>(current->getPou()))
        if (CSTEditorWin* editor = st->Editor())
            editor->doStepOver();
}

void COnlineAction::doStepIn()
{
    CAppGlobalFunc::WriteLog(QStringLiteral("OnOnlineBPStepIN in"));
    COnlineContainer* online = container();
    if (online && CAppGlobalFunc::GetOnlineProjectFlag()) {
        online->SendDebugCommand(vp::DebugStep::StepIn, CurrentBreakPointRecord());
        // Set only when the command was really sent, so the flag never announces a step-in that
        // the controller was not asked for. Going online sets it back to 0.
        CAppGlobalFunc::SetStepInStrikeFlag(1);
        CAppGlobalFunc::WriteLog(QStringLiteral("OnOnlineBPStepIN online "));
    }
    CAppGlobalFunc::WriteLog(QStringLiteral("OnOnlineBPStepIN out"));
}

void COnlineAction::doStepOut()
{
    Step(vp::DebugStep::StepOut);
}

void COnlineAction::doBreakpointRun()
{
    Step(vp::DebugStep::RunToBreakpoint);
}

void COnlineAction::doBreakPointWin()
{
    CEditorMainWin* w = mainWin();
    QDockWidget* dock = w ? w->GetBottomDock(CEditorMainWin::kBreakPointDockTitle) : nullptr;
    if (!dock)
        return;
    QAction* self = actionOf(50800);
    if (self && self->isChecked()) {
        // Shown first and raised last: in a tabbed group a dock can be visible and still lie
        // behind another, and by then its content is fresh.
        dock->show();
        w->doRefreshBPDebugWin();
        dock->raise();
    } else {
        dock->hide();
    }
}

void COnlineAction::doCallStackWin()
{
    CEditorMainWin* w = mainWin();
    QDockWidget* dock = w ? w->GetBottomDock(CEditorMainWin::kCallStackDockTitle) : nullptr;
    if (!dock)
        return;
    // Looked up by id and not taken from this, because the entry, exit and access slots call this
    // method from action 50300, whose own check mark says nothing about the call stack window.
    QAction* stack = actionOf(52900);
    if (stack && stack->isChecked()) {
        dock->show();
        if (CCallStackWin* win = w->GetCallStackWin())
            win->RefreshCallStack();
    } else {
        dock->hide();
    }
}

void COnlineAction::doSetDebugTask()
{
    CEditorMainWin* w = nullptr;
    if (!GetEditorMainWin(w))
        return;
    DialogDebugTask dialog(nullptr);
    vp::ui::host().exec(&dialog);
    // Runs however the dialog ended. The list has to be rebuilt before the dock is refreshed, so
    // that the dock does not show the entries of the previous task.
    CAppGlobalFunc::UpdateCallStackList();
    // The dock's label names the debug task: show the new one now, not at
    // the next online change.
    if (CCallStackWin* callStack = w->GetCallStackWin())
        callStack->RefreshCallStack();
}
