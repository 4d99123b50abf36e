/*
 * Starts the workbench, runs its event loop and takes it down again. RunWorkbench sets up crash
 * handling, the prompt host and the online services before it creates the main window, then loads
 * options, opens a project named on the command line and enters the loop. Environment variables
 * can switch prompts to the console and arm a run that triggers commands, reports and quits.
 * Another function works out which files a crash should tidy up, without touching them. The order
 * of the start matters, as several steps hand out pointers to local objects.
 */
#include "WorkbenchStartup.h"

#include "EditorTexts.h"

#include "CEditorApplication.h"
#include "CEditorMainWin.h"

#include <base/Crash.h>
#include <base/Paths.h>
#include <base/SingleInstance.h>
#include <common/UiHost.h>
#include <libstore/CLibContainer.h>
#include <libstore/CLibTreeWidget.h>
#include <online/COnlineContainer.h>
#include <online/link/CtlLinkBackend.h>
#include <online/link/ImageIdentity.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>
#include <serialize/CVPSerialize.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAction>
#include <QMenuBar>
#include <QTextStream>
#include <QTimer>
#include <QLoggingCategory>
#include <QTranslator>

#include <cstdio>

namespace vp::frame {

// Sets class-wide sources of the online container. RunWorkbench calls it before the main window is
// created, so they are in place for whatever the window brings up.
void InstallOnlineServices()
{
    COnlineContainer::SetLinkFactory(vp::online::ctlLinkFactory());
    COnlineContainer::SetImageIdentitySource(vp::online::compiledImageIdentitySource());
    COnlineContainer::SetCompiledImageSource(vp::online::lastLinkImageSource());
}

// Returns whether the handler could be installed; RunWorkbench ignores the answer and starts
// either way.
bool ArmCrashHandler()
{
    return vp::crash::install(vp::paths::dumpDir());
}

void CrashTidyLists(QStringList& remove, QVector<QPair<QString, QString>>& moves)
{
    // Cleared first, so every early return leaves lists without entries from an earlier call.
    remove.clear();
    moves.clear();
    CStation* station = CAppGlobalFunc::GetStation();
    // Libraries and a missing station yield two empty lists.
    if (!station || CAppGlobalFunc::GetProjectType() != vp::ProjectType::Project)
        return;
    const QString dir = CAppGlobalFunc::GetProjectFileDir();
    // Only a lock this process holds is ours to remove.
    if (station->IsProjectFolderLocked() && !dir.isEmpty())
        remove << QDir(dir).filePath(QStringLiteral("vp.co"));
    // Only a never-written document keeps its log in the default path.
    if (!CAppGlobalFunc::GetIsNewProject() || dir.isEmpty())
        return;
    const QString log = CAppGlobalFunc::GetOperationLogPath();
    if (log.isEmpty())
        return;
    // The log keeps its file name and only changes folder.
    const QString target = QDir(dir).filePath(QFileInfo(log).fileName());
    // Compares cleaned paths so that a log already in place is not moved onto itself:
    // "C:/p/./a.log" and "C:/p/a.log" count as the same.
    if (QDir::cleanPath(target) != QDir::cleanPath(log))
        moves.append({log, target});
}

namespace {

// Checks started by automated runs: VP_UI_HOST=console answers every prompt
// on stderr; VP_WORKBENCH_SMOKE=<file.png> saves the shown main window,
// prints one line of state on stdout and ends the event loop;
// VP_WORKBENCH_SMOKE_COMMANDS=<id>,<id>... triggers those commands first, as
// clicks would.
void armSmokeRun(CEditorMainWin* mainWin)
{
    const QString shot = qEnvironmentVariable("VP_WORKBENCH_SMOKE");
    // Without the variable nothing is armed and the program runs normally.
    if (shot.isEmpty())
        return;
    const QStringList commands =
        qEnvironmentVariable("VP_WORKBENCH_SMOKE_COMMANDS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The shot is armed before app.exec(), and the lambda copies its strings because this function
    // has returned by the time it runs. With mainWin as context, the call is dropped if the window
    // is destroyed first.
    QTimer::singleShot(300, mainWin, [mainWin, shot, commands] {
        for (const QString& id : commands) {
            // Text that is not a number becomes 0, and an id missing from the map gives null; both
            // are skipped without a message.
            QAction* command = mainWin->GetActionMap().value(id.trimmed().toInt(), nullptr);
            // trigger() is held back for a disabled command, as a click on it would have no effect
            // either.
            if (command && command->isEnabled())
                command->trigger();
            // Lets queued work of one command finish before the next is looked up, since it may
            // change which commands are enabled.
            QCoreApplication::processEvents();
        }
        // The picture shows the libraries of the dock opened, TON in view
        // when a library has it.
        if (CLibTreeWidget* tree = mainWin->GetLibTreeWidget()) {
            tree->expandAll();
            if (QTreeWidgetItem* ton = tree->findPouItem(QStringLiteral("TON")))
                tree->scrollToItem(ton, QAbstractItemView::PositionAtCenter);
            QCoreApplication::processEvents();
        }
        mainWin->grab().save(shot, "PNG");
        // Fetched after the commands have run, because they may have opened or closed a project.
        // Each use below allows for a missing station.
        CStation* station = CAppGlobalFunc::GetStation();
        QString line;
        QTextStream(&line) << "VireoplanV4 started: menus=" << mainWin->menuBar()->actions().size()
                           << " actions=" << mainWin->GetActionMap().size() << " station=" << (station ? 1 : 0)
                           << " lib=" << (station && station->GetBaseLibContainer() ? 1 : 0)
                           << " cpl=" << (station && station->GetBaseCplContainer() ? 1 : 0)
                           << " online=" << (station && station->GetBaseOnlineContainer() ? 1 : 0)
                           << " undo=" << CAppGlobalFunc::GetMaxRedoUndoNum()
                           << " compiled=" << CAppGlobalFunc::GetCompileProjectFlag() << " state="
                           << (station && station->GetBaseOnlineContainer()
                                   ? station->GetBaseOnlineContainer()->GetOnlineState()
                                   : 0)
                           << " title=" << mainWin->windowTitle();
        std::fprintf(stdout, "%s\n", line.toUtf8().constData());
        // What the library dock lists: each library with its POUs.
        QString libraries;
        QTextStream dock(&libraries);
        dock << "library dock:";
        if (const QTreeWidget* tree = mainWin->GetLibTreeWidget())
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* library = tree->topLevelItem(i);
                dock << " " << library->text(0) << " (";
                for (int j = 0; j < library->childCount(); ++j)
                    dock << (j ? " " : "") << library->child(j)->data(0, Qt::UserRole).toString();
                dock << ")";
            }
        std::fprintf(stdout, "%s\n", libraries.toUtf8().constData());
        // What the open project holds: its POUs by name, in project order.
        QStringList pous;
        if (station)
            for (const CPOU* pou : station->POUs().InOrder())
                if (pou)
                    pous << pou->GetPOUName();
        std::fprintf(stdout, "project POUs: %s\n", pous.join(QLatin1Char(' ')).toUtf8().constData());
        // Written out before the loop is told to end, so a waiting process gets all lines.
        std::fflush(stdout);
        // Makes app.exec() return 0, after which RunWorkbench goes through its normal teardown.
        QCoreApplication::exit(0);
    });
}

}  // namespace

// Returns -1 when the menu definition is missing, otherwise the exit code of the event loop.
int RunWorkbench(int argc, char** argv)
{
    // Qt honours this attribute only if it is set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    // Armed this early so that a crash while the application object is being built is covered too.
    ArmCrashHandler();
    vp::singleInstanceHint();

    CEditorApplication app(argc, argv);
    // The program's own debug texts are for its developers: off unless the
    // environment asks for them (QT_LOGGING_RULES="default.debug=true" wins
    // over this rule).
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    // The host is a local whose address is handed out, so both ways out of this function reset it
    // with setHost(nullptr).
    vp::ui::ConsoleHost consoleHost;
    // Has to precede the menu file check, whose warning already goes through the host.
    if (qEnvironmentVariable("VP_UI_HOST") == QLatin1String("console"))
        vp::ui::setHost(&consoleHost);
    CGlobalFunc::ApplyScreenDpi();

    // Declared outside the window's block, so both translators outlive the window that shows their
    // texts.
    QTranslator translator;
    translator.load(QStringLiteral(":/qt_zh_CN"), QString(), QString(), QString());
    CEditorTexts editorTexts;

    // Checked before the window is created; a missing file ends the start after the warning.
    if (!QFile::exists(CEditorMainWin::MenuDefinitionPath())) {
        vp::ui::Prompt prompt;
        prompt.icon = vp::ui::Icon::Warning;
        prompt.title = QStringLiteral("警告");
        prompt.text = QStringLiteral("菜单文件不存在！\n请检查菜单文件是否存在！");
        prompt.buttons = vp::ui::Ok;
        prompt.flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;
        vp::ui::host().message(prompt);
        CGlobalFunc::ReleasePrinterInstance();
        vp::ui::setHost(nullptr);
        return -1;
    }

    InstallOnlineServices();

    int result = 0;
    {
        // The inner block destroys the window before the host is reset, so prompts during its
        // destruction still find the chosen host.
        CEditorMainWin mainWin;
        CAppGlobalFunc::SetMainFrmHwnd(&mainWin);
        mainWin.show();
        app.SetMainWin(&mainWin);
        QCoreApplication::installTranslator(&translator);
        // Qt asks the translator installed last first, so the editor's own texts take precedence
        // over the Qt catalogue.
        QCoreApplication::installTranslator(&editorTexts);
        QObject::connect(&app, SIGNAL(applicationStateChanged(Qt::ApplicationState)), &app,
                         SLOT(onApplicationStateChanged(Qt::ApplicationState)));

        // Whatever the reader throws, the workbench starts with the
        // default options.
        try {
            CVPSerialize serializer;
            serializer.ReadOptions();
        } catch (...) {
            if (COptionsInfo* options = CGlobalFunc::GetOptionsInfo())
                options->InitOptionsValue();
        }

        if (argc > 1) {
            // Gives the window a chance to appear before a project is loaded, which may take time.
            QCoreApplication::processEvents();
            // The argument arrives in the system's local encoding, so a path with other than ASCII
            // letters needs this conversion.
            mainWin.OpenProjectFile(QString::fromLocal8Bit(argv[1]));
        }
        // Armed after the project is opened, so the 300 ms do not run during loading.
        armSmokeRun(&mainWin);

        result = app.exec();

        vp::crash::uninstall();
        CGlobalFunc::ReleasePrinterInstance();
        // The application holds a plain pointer to the window, which dies at the end of this
        // block.
        app.SetMainWin(nullptr);
    }
    vp::ui::setHost(nullptr);
    return result;
}

}  // namespace vp::frame
