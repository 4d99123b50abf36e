/*
 * Runs the real main window on a temporary installation and offers tests what a user does with it:
 * creating and opening projects, triggering actions, reading the output and watching variables
 * online. The constructor puts the files and process-wide settings in place before it creates the
 * window, and the destructor takes them back in a fixed order, so that one bench does not leak
 * into the next. The online side talks to a fake link, to an installed simulator, or to a separate
 * controller process run by ControllerHost, which picks a port, waits until the host is ready and
 * enters it in the open station.
 */
#include "OnlineFixture.h"

// The simulator tests' helpers first: they include no Qt header.
#include "SimTestSupport.h"
#include "ViewClicks.h"

#include "CEditorMainWin.h"
#include "WorkbenchStartup.h"
#include "actions/CommandActions.h"
#include "dialogs/CDlgNewProject.h"
#include "docks/DockWindows.h"
#include "projecttree/CProMgrDockWin.h"
#include "projecttree/CProMgrTreeView.h"
#include "workwin/CStWorkWin.h"

#include <base/Paths.h>
#include <common/UiHost.h>
#include <hwcatalog/CStringTableSys.h>
#include <cfc/CCFCPOU.h>
#include <iectextedit/CSTPOU.h>
#include <ladder/CLDPOU.h>
#include <online/COnlineContainer.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <projdata/CPOUFactory.h>
#include <projdata/VarContainers.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/VpCodes.h>
#include <serialize/ProjectFile.h>
#include <sfc/CSFCPOU.h>
#include <testsupport/ProjectBuilder.h>
#include <xcg/XcgApi.h>

#include <gtest/gtest.h>

#include <climits>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QToolBox>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace wbtest {

namespace {

void copyShipped(const vp::test::InstallFixture& install, const QString& relative)
{
    const QString to = install.filePath(relative);
    QDir().mkpath(QFileInfo(to).absolutePath());
    // QFile::copy() does not overwrite, so a file already there has to go first.
    QFile::remove(to);
    EXPECT_TRUE(QFile::copy(QStringLiteral(VP_BINARY_DIR "/") + relative, to)) << relative.toStdString();
}

}  // namespace

OnlineBench::OnlineBench(const std::function<void(vp::test::InstallFixture&)>& prepare) : install(makeInstall())
{
    // The shipped configuration and the shipped hardware catalog, whose
    // controllers File/New offers.
    copyShipped(*install, QStringLiteral("bin/VP_PLC_CombineLib.ini"));
    EXPECT_TRUE(install->addSampleCatalog());
    // The hook runs after the shipped files are in place and before the window exists, so it can
    // replace or add files the window reads at start.
    if (prepare)
        prepare(*install);
    // These settings belong to the process, not to the window, so they are put into a known state
    // first; the destructor resets them again.
    CAppGlobalFunc::ResetDocumentFlags();
    vp::ui::setLockKeysOverride(vp::ui::LockKeys{});
    // As the program starts: the real transport and the identity on disk.
    vp::frame::InstallOnlineServices();
    win = std::make_unique<CEditorMainWin>();
    CAppGlobalFunc::SetMainFrmHwnd(win.get());
    // Generous for the simulator under the sanitizers on a loaded machine
    // (the communication settings' time-out).
    COnlineContainer::GetInstance()->SetConnectTimeOut(5000);
    // Suites that simulate at the same second would start from the same
    // port; a second of their own keeps them apart.
    const quint32 seconds = QRandomGenerator::global()->generate();
    // The number is captured by value, so the clock stands still for the life of this bench.
    vp::frame::setSimulationClock([seconds] { return seconds; });
    win->show();
    QApplication::processEvents();
}

OnlineBench::~OnlineBench()
{
    // The connection is ended while the window and the online container still exist.
    if (CStation* s = station())
        if (auto* online = qobject_cast<COnlineContainer*>(s->GetBaseOnlineContainer()))
            online->GoOffline();
    // Destroyed before the container is released, so that no code of the window runs against a
    // released instance.
    win.reset();
    COnlineContainer::ReleaseInstance();
    // The catalog read the installation of this bench.
    CStringTableSys::ReleaseInstance();
    // The compiler's trees of the last compile live until the next one.
    vp::xcg::Arena::reset();
    // Empty functions remove what a test installed, such as the factory that shares this bench's
    // fake link.
    COnlineContainer::SetLinkFactory({});
    COnlineContainer::SetImageIdentitySource({});
    COnlineContainer::SetCompiledImageSource({});
    vp::frame::setSimulationClock({});
    // Locks can be nested when a test ends early, so one unlock may not be enough.
    while (CAppGlobalFunc::IsUILocked())
        CAppGlobalFunc::UIUnLock();
    CAppGlobalFunc::ResetDocumentFlags();
    vp::ui::setLockKeysOverride(std::nullopt);
}

QAction* OnlineBench::action(int id) const
{
    // Null for an unknown id; trigger() turns that into a failure.
    return win->GetActionMap().value(id, nullptr);
}

QString OnlineBench::path(const QString& relative) const
{
    return QDir(work.path()).filePath(relative);
}

CStation* OnlineBench::station()
{
    return CAppGlobalFunc::GetStation();
}

void OnlineBench::trigger(int id)
{
    QAction* a = action(id);
    // The assertion leaves this function only; the calling test goes on unless it checks for the
    // failure itself.
    ASSERT_NE(a, nullptr) << id;
    a->trigger();
}

QStringList OnlineBench::offeredControllers()
{
    QStringList models;
    // The handler has to be registered before the trigger, as the dialog is answered while the
    // action is still running.
    ui.expectDialog(QStringLiteral("CDlgNewProject"), [&models](QDialog* d) {
        auto* dlg = qobject_cast<CDlgNewProject*>(d);
        QTreeWidgetItemIterator it(dlg->PlatformTree());
        // Controllers are the leaves with a bracket in their text: "ABC(x)" is listed as "ABC",
        // while groups are passed over.
        for (; *it; ++it)
            if ((*it)->childCount() == 0 && (*it)->text(0).contains(QLatin1Char('(')))
                models << (*it)->text(0).section(QLatin1Char('('), 0, 0);
        // Rejected, so asking for the list creates no project.
        return int(QDialog::Rejected);
    });
    trigger(10100);
    return models;
}

void OnlineBench::newDocument(const QString& name, bool library, const QString& controller)
{
    const QString location = work.path();
    const QString model = controller.isEmpty() ? kController : controller;
    ui.expectDialog(QStringLiteral("CDlgNewProject"), [=](QDialog* d) {
        auto* dlg = qobject_cast<CDlgNewProject*>(d);
        if (library) {
            dlg->ToolBox()->setCurrentIndex(1);
        } else {
            QTreeWidget* tree = dlg->PlatformTree();
            // The bracket ends the name, so "PLC1" finds "PLC1(x)" but not "PLC10(x)". The search
            // is recursive because controllers sit below group items.
            const QList<QTreeWidgetItem*> hits =
                tree->findItems(model + QLatin1Char('('), Qt::MatchStartsWith | Qt::MatchRecursive);
            EXPECT_FALSE(hits.isEmpty());
            if (hits.isEmpty())
                return int(QDialog::Rejected);
            wbtest::clickItem(tree, hits.first());
        }
        dlg->NameEdit()->setText(name);
        dlg->LocationEdit()->setText(location);
        EXPECT_TRUE(dlg->OkButton()->isEnabled());
        // The dialog's own OK handling decides the result, so an input it refuses is not reported
        // as accepted.
        dlg->OkButton()->click();
        return dlg->result();
    });
    trigger(10100);
}

QString OnlineBench::openStProject(const QString& name, const QList<QPair<QString, QString>>& pous,
                                   const std::function<void(CStation*)>& decorate)
{
    const QString folder = path(name);
    QDir().mkpath(folder);
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".vpk");
    {
        vp::test::ProjectBuilder b;
        b.project(name, vp::ProjectType::Project);
        for (const auto& pou : pous) {
            b.pou(pou.first, pou.second, vp::PouLang::ST);
            const QString pouName = pou.first.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char(' '), 1, 1);
            auto* st = dynamic_cast<CSTPOU*>(b.pouNamed(pouName));
            EXPECT_NE(st, nullptr) << pouName.toStdString();
            if (st)
                st->setSTCode(pou.second);
        }
        // The first entry goes into the task whatever its kind, so a program has to head the list.
        // An empty list gives a project without a task.
        if (!pous.isEmpty()) {
            const QString first = pous.first().first.section(QLatin1Char(' '), 1, 1).section(QLatin1Char('\n'), 0, 0);
            b.task(QStringLiteral("Task1"), 0, 10000, {first});
        }
        EXPECT_TRUE(b.ok()) << b.errors().join(QLatin1Char('\n')).toStdString();
        // Runs after the builder's check and before writing, so the changes reach the file and the
        // opened project.
        if (decorate)
            decorate(b.station());
        const vp::ProjectFile::Result written = vp::ProjectFile::write(file, *b.station(), false);
        EXPECT_TRUE(written.ok()) << written.message.toStdString();
    }
    EXPECT_TRUE(win->OpenProjectFile(file));
    return file;
}

void OnlineBench::newProgramFromTree(const QString& name, const QString& languageButton)
{
    CProMgrDockWin* dock = win->GetProMgrDockWin();
    CProMgrTreeView* view = dock->GetTreeView();
    ASSERT_NE(view, nullptr);
    view->expandAll();
    QModelIndex programs;
    // Searches depth first for the node with the programs' caption; the validity test in the loop
    // condition stops the outer levels once it is found. A std::function is used because the
    // lambda calls itself.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < view->model()->rowCount(parent) && !programs.isValid(); ++r) {
            const QModelIndex i = view->model()->index(r, 0, parent);
            if (i.data(Qt::DisplayRole).toString() == QString::fromUtf8(vp::BlockRoot::Programs))
                programs = i;
            else
                walk(i);
        }
    };
    walk(QModelIndex());
    ASSERT_TRUE(programs.isValid());
    view->setCurrentIndex(programs);
    ui.expectDialog(QStringLiteral("CNewPouDlg"), [name, languageButton](QDialog* d) {
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("pouName"));
        auto* language = d->findChild<QRadioButton*>(languageButton);
        auto* ok = d->findChild<QPushButton*>(QStringLiteral("okBtn"));
        EXPECT_TRUE(edit && language && ok);
        if (!edit || !language || !ok)
            return int(QDialog::Rejected);
        // The name is typed key by key, so validators and change signals act as they do for a
        // user.
        edit->setFocus();
        QTest::keyClicks(edit, name);
        language->click();
        ok->click();
        return int(QDialog::Accepted);
    });
    dock->doNewPou();
    QApplication::processEvents();
}

// Call this before going online, as the factory is asked when a link is made. The bench keeps a
// share in the link, so the test can inspect it afterwards.
void OnlineBench::useFakeLink()
{
    link = std::make_shared<vp::test::FakeLink>();
    COnlineContainer::SetLinkFactory(vp::test::FakeLink::factoryFor(link));
}

void OnlineBench::installSimulator()
{
    const QString to = vp::paths::simulatorProgram();
    QDir().mkpath(QFileInfo(to).absolutePath());
    // Copying fails if the file exists, so a second call in the same installation is a test
    // failure.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VP_BINARY_DIR "/Simulation/SoftPlcHost"), to));
    QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::ExeOwner);
}

// Puts a script where the simulator program is expected, to play a simulator that behaves in a
// chosen way. It needs the read right besides the execute right, because an interpreter has to
// read it.
void OnlineBench::installSimulatorScript(const QByteArray& script)
{
    const QString to = vp::paths::simulatorProgram();
    ASSERT_TRUE(writeFile(to, script));
    QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
}

CSTEditorWin* OnlineBench::stEditorOf(CPOU* pou) const
{
    // Windows of other kinds fail the cast and are skipped. A null POU matches nothing, so the
    // result is null then.
    for (CWorkWin* w : win->GetWorkWinList())
        if (auto* st = qobject_cast<CStWorkWin*>(w); st && pou && st->getPou() == pou)
            return st->editor();
    return nullptr;
}

QStringList OnlineBench::outputLines() const
{
    CComInfoWin* output = win->GetOutputWin();
    // Blank lines are dropped, so an index counts lines with text. Without an output window the
    // list is empty.
    return output ? output->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
}

QStringList OnlineBench::syntaxLines() const
{
    QStringList texts;
    CSyntaxCheckWin* syntax = win->GetSyntaxCheckWin();
    for (int i = 0; syntax && i < syntax->RowCount(); ++i)
        texts << syntax->RowText(i);
    return texts;
}

QString OnlineBench::openSample()
{
    const QString built = QStringLiteral(VP_BINARY_DIR "/project/Sample/Sample.vpk");
    EXPECT_TRUE(QFile::exists(built)) << "the build writes the sample project";
    // The sample holds a program of every language: the real classes read
    // them (a suite before may have left its stand-ins registered).
    CPOUFactory::Register(vp::PouLang::ST, []() -> CPOU* { return new CSTPOU; });
    CPOUFactory::Register(vp::PouLang::LD, []() -> CPOU* { return new CLDPOU; });
    CPOUFactory::Register(vp::PouLang::CFC, []() -> CPOU* { return new CCFCPOU; });
    CPOUFactory::Register(vp::PouLang::SFC, []() -> CPOU* { return new CSFCPOU; });
    // The sample references the standard and the SFC library.
    QDir().mkpath(vp::paths::libraryDir());
    for (const QString& name : {QStringLiteral("Standard.vlk"), QStringLiteral("IEC SFC Functions.vlk")}) {
        const QString library = vp::paths::libraryDir() + QLatin1Char('/') + name;
        QFile::remove(library);
        EXPECT_TRUE(QFile::copy(QStringLiteral(VP_BINARY_DIR "/Library/") + name, library)) << name.toStdString();
    }
    // The bench opens a copy, so a test that saves does not change the built sample for others.
    const QString file = path(QStringLiteral("Sample/Sample.vpk"));
    QDir().mkpath(path(QStringLiteral("Sample")));
    EXPECT_TRUE(QFile::copy(built, file));
    EXPECT_TRUE(win->OpenProjectFile(file));
    return file;
}

CBaseDB* OnlineBench::watch(const QString& pou, const QString& name)
{
    CStation* s = station();
    // The upper-case name is tried first and the spelling as given second, so "main" finds "MAIN".
    CPOU* owner = s ? s->POUs().Lookup(pou.toUpper()) : nullptr;
    if (!owner)
        owner = s ? s->POUs().Lookup(pou) : nullptr;
    CBaseDB* var = nullptr;
    // A program's variables are in the group of its own name.
    if (owner && !owner->LookupLocalVar(name, var) && s)
        for (auto it = s->GroupMap().cbegin(); it != s->GroupMap().cend(); ++it)
            if (it.key().compare(pou, Qt::CaseInsensitive) == 0 && it.value())
                var = it.value()->FindVarByName(name);
    if (!owner || !var) {
        ADD_FAILURE() << "no variable " << pou.toStdString() << "." << name.toStdString();
        return nullptr;
    }
    // Puts the variable on the monitor list as a visible one would be; its values then arrive with
    // the watch cycles and are read by valueOf().
    var->SetOnlineRefNum(1);
    CAppGlobalFunc::AddOnlineVars2MonitorList(var);
    return var;
}

// The spy starts with the call, so a cycle that ended earlier does not count. False means that
// none ended within the time.
bool OnlineBench::nextCycle(int ms)
{
    // Every watch cycle of the online layer ends with this signal, after
    // the values it read are set.
    QSignalSpy cycle(COnlineContainer::GetInstance(), SIGNAL(SignalRefreshOnlineValue()));
    return cycle.wait(ms);
}

// LLONG_MIN stands for a null variable, a time-out and a value that is not a whole number alike.
qint64 OnlineBench::nextValue(CBaseDB* var)
{
    return var && nextCycle() ? valueOf(var) : LLONG_MIN;
}

qint64 OnlineBench::valueOf(const CBaseDB* var)
{
    bool ok = false;
    // "12" gives 12, while "TRUE" or an empty text fails the conversion and gives LLONG_MIN.
    const qint64 v = var ? var->GetOnlineValue().toLongLong(&ok) : 0;
    return ok ? v : LLONG_MIN;
}

QString OnlineBench::simulatorLog()
{
    QProcess* process = COnlineContainer::GetInstance()->SimProcess;
    if (!process)
        return QString();
    // Output still waiting in the event queue is handled first, so that it can reach the log
    // before it is read.
    QApplication::processEvents();
    return QString::fromLocal8Bit(process->property("simulatorLog").toByteArray());
}

// Defined here so that the header needs none of the simulator test types.
struct ControllerHost::Process {
    simtest::SimProcess sim;
    quint16 port = 0;
};

ControllerHost::ControllerHost() : m_process(std::make_unique<Process>()) {}

// Defaulted here and not in the header, because the unique_ptr can delete a Process only where the
// type is complete.
ControllerHost::~ControllerHost() = default;

bool ControllerHost::start(QString& why)
{
    // A port may be taken between the probe and the host's start, so up to five random ports are
    // tried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // ControllerLink carries ports as signed 16-bit values.
        const quint16 port = quint16(QRandomGenerator::global()->bounded(20000, 32767));
        {
            // The probe's block ends before the host starts, which frees the port again.
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, port))
                continue;
        }
        m_process->port = port;
        // A program that cannot be started does not depend on the port, so there is no further
        // attempt.
        if (!m_process->sim.startWithArgs({std::to_string(port)})) {
            why = QStringLiteral("SoftPlcHost does not start");
            return false;
        }
        simtest::SimClient probe;
        // Checked in this order: the server reports itself, a real connection succeeds, and the
        // runtime finishes its initialisation. If one fails, the host is stopped and another port
        // tried.
        if (m_process->sim.waitForLog("->TCP/IP SERVER started") && probe.connect(port, 5000) &&
            m_process->sim.waitForLog("Runtime system init done"))
            return true;
        m_process->sim.stop();
    }
    why = log();
    return false;
}

void ControllerHost::useForStation() const
{
    CStation* s = OnlineBench::station();
    ASSERT_NE(s, nullptr);
    // The host runs on this machine, hence the loopback address. Call start() first, as the port
    // is 0 until then.
    s->CommDefaults().address = 0x7F000001u;
    s->CommDefaults().port = m_process->port;
}

QString ControllerHost::log() const
{
    return QString::fromStdString(m_process->sim.log());
}

bool ControllerHost::waitForLog(const QString& text, int ms) const
{
    return m_process->sim.waitForLog(text.toStdString(), ms);
}

int ControllerHost::count(const QString& text) const
{
    return int(m_process->sim.countInLog(text.toStdString()));
}

quint16 ControllerHost::port() const
{
    return m_process->port;
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // limit of 0, and one that becomes true during the last pause still counts. Events are
    // processed in between because the awaited change often arrives through them.
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

}  // namespace wbtest
