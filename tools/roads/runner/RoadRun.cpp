// Starts the workbench as a user starts it and lets it play one road:
//   vp_road <build tree> <road library> <road> <printer dpi|default> <screen scale> [sample]
// The program runs from a copy of the build tree's installation with a home
// of its own, on an X server of its own (Xvfb: a 1600 x 1000 desktop, at
// scale 2 twice the pixels with the DPI a desktop announces for it,
// Xft.dpi 192). What the run sets beyond a user's shell is that display, the
// printer's resolution when one is named, and the driver (LD_PRELOAD). The
// verdict is the driver's report and the program's own exit.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <link.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace {

// What a termination of the runner (a test time-out) must take with it: the
// program's group (with the simulator it started) and the X server.
volatile sig_atomic_t g_program = 0;
volatile sig_atomic_t g_server = 0;

void onTerminate(int signal)
{
    if (g_program > 0)
        kill(-pid_t(g_program), SIGKILL);
    if (g_server > 0)
        kill(-pid_t(g_server), SIGKILL);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

bool copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        const QFileInfo info = it.fileInfo();
        if (info.isDir()) {
            QDir().mkpath(target);
        } else if (!QFile::copy(source, target)) {
            std::fprintf(stderr, "vp_road: cannot copy %s\n", qPrintable(source));
            return false;
        }
    }
    return true;
}

// The installation of a build tree: the program with the files of its folder
// (not the test programs beside it), and the folders it reads.
bool copyInstallation(const QString& build, const QString& root)
{
    const QString bin = root + QStringLiteral("/bin");
    QDir().mkpath(bin);
    const QFileInfoList files = QDir(build + QStringLiteral("/bin")).entryInfoList(QDir::Files);
    for (const QFileInfo& f : files) {
        const bool program = f.fileName() == QLatin1String("VireoplanV4");
        if ((program || !f.isExecutable()) && !QFile::copy(f.filePath(), bin + QLatin1Char('/') + f.fileName()))
            return false;
    }
    for (const char* folder : {"config", "Library", "Simulation", "Target", "Tools", "project", "nsetconv", "Help"}) {
        const QString source = build + QLatin1Char('/') + QLatin1String(folder);
        if (QFileInfo(source).isDir() && !copyTree(source, root + QLatin1Char('/') + QLatin1String(folder)))
            return false;
    }
    return true;
}

// The sanitizer runtime this runner was started with, to be preloaded first
// (a sanitized program insists on its runtime coming first).
QString sanitizerRuntime()
{
    QString found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const QString name = QString::fromLocal8Bit(info->dlpi_name);
            if (QFileInfo(name).fileName().startsWith(QLatin1String("libasan.so")))
                *static_cast<QString*>(data) = name;
            return 0;
        },
        &found);
    return found;
}

// An X server of its own; answers its display number (or -1) and pid.
int startXServer(double scale, pid_t& server)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const int width = qRound(1600 * scale);
    const int height = qRound(1000 * scale);
    const int dpi = qRound(96 * scale);
    server = fork();
    if (server == 0) {
        close(fds[0]);
        setpgid(0, 0);
        // The server goes with the runner, however the runner ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const std::string dpiText = std::to_string(dpi);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-dpi", dpiText.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (server < 0) {
        close(fds[0]);
        return -1;
    }
    // The server writes its display number once it accepts connections.
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty())
        return -1;
    const int display = std::stoi(number);
    // What a desktop sets for its scale: the DPI of its fonts and widgets.
    const std::string name = ":" + number;
    if (Display* x = XOpenDisplay(name.c_str())) {
        const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
        XChangeProperty(x, DefaultRootWindow(x), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.c_str()), int(resources.size()));
        XSync(x, False);
        XCloseDisplay(x);
    } else {
        return -1;
    }
    return display;
}

QString tail(const QString& file, int lines)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QStringList all = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    return all.mid(qMax(0, all.size() - lines)).join(QLatin1Char('\n'));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6) {
        std::fprintf(stderr, "usage: vp_road <build> <road library> <road> <printer dpi|default> <scale> [sample]\n");
        return 2;
    }
    const QString build = args.at(1);
    const QString library = args.at(2);
    const QString road = args.at(3);
    const QString printer = args.at(4);
    const QString scale = args.at(5);
    const bool sample = args.size() > 6 && args.at(6) == QLatin1String("sample");
    const QString tag = QStringLiteral("p%1_s%2").arg(printer, scale);

    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/vp_road_XXXXXX"));
    if (!work.isValid())
        return 2;
    const QString root = work.filePath(QStringLiteral("Vireoplan"));
    const QString home = work.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    if (!copyInstallation(build, root))
        return 2;
    const QString reportPath = work.filePath(QStringLiteral("report.txt"));
    const QString artifacts = build + QStringLiteral("/artifacts/roads");
    QDir().mkpath(artifacts);

    // A user's shell: nothing of the test set-up (VP_..., QT_...), the home
    // and the configuration folders of this run.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("VP_", 0) == 0 || entry.rfind("QT_", 0) == 0 || entry.rfind("HOME=", 0) == 0 ||
            entry.rfind("XDG_CONFIG_HOME=", 0) == 0 || entry.rfind("XDG_DATA_HOME=", 0) == 0 ||
            entry.rfind("XDG_CACHE_HOME=", 0) == 0 || entry.rfind("LD_PRELOAD=", 0) == 0 ||
            entry.rfind("LSAN_OPTIONS=", 0) == 0 || entry.rfind("FONTCONFIG_FILE=", 0) == 0 ||
            entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    auto set = [&env](const QString& key, const QString& value) {
        env.push_back((key + QLatin1Char('=') + value).toStdString());
    };
    set(QStringLiteral("HOME"), home);
    std::signal(SIGTERM, onTerminate);
    std::signal(SIGINT, onTerminate);
    std::signal(SIGHUP, onTerminate);
    pid_t server = 0;
    const int display = startXServer(scale.toDouble(), server);
    g_server = server;
    if (display < 0) {
        std::fprintf(stderr, "vp_road: the X server (Xvfb) did not start\n");
        if (server > 0)
            kill(-server, SIGKILL);
        return 2;
    }
    set(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
    if (printer != QLatin1String("default"))
        set(QStringLiteral("VP_PRINTER_DPI"), printer);
    const QString runtime = sanitizerRuntime();
    set(QStringLiteral("LD_PRELOAD"), runtime.isEmpty() ? library : runtime + QLatin1Char(' ') + library);
    const QString suppressions = work.filePath(QStringLiteral("lsan.supp"));
    {
        QFile supp(suppressions);
        supp.open(QIODevice::WriteOnly);
        // What the X and GL client libraries keep for the process's life.
        supp.write("leak:libfontconfig.so\nleak:libglib-2.0.so\nleak:libGLX_mesa.so\n"
                   "leak:libqxcb-glx-integration.so\nleak:libxcb\nleak:libX11.so\nleak:libdbus-1.so\n");
    }
    set(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=%1:fast_unwind_on_malloc=0").arg(suppressions));
    set(QStringLiteral("VP_ROAD"), road);
    set(QStringLiteral("VP_ROAD_TAG"), tag);
    set(QStringLiteral("VP_ROAD_REPORT"), reportPath);
    set(QStringLiteral("VP_ROAD_ARTIFACTS"), artifacts);
    set(QStringLiteral("VP_ROAD_WORK"), work.path());

    const std::string program = (root + QStringLiteral("/bin/VireoplanV4")).toStdString();
    std::vector<std::string> argvStore{program};
    if (sample)
        argvStore.push_back((root + QStringLiteral("/project/Sample/Sample.vpk")).toStdString());
    const std::string out = work.filePath(QStringLiteral("stdout.txt")).toStdString();
    const std::string err = work.filePath(QStringLiteral("stderr.txt")).toStdString();

    std::fprintf(stdout, "vp_road: %s at %s in %s\n", qPrintable(road), qPrintable(tag), qPrintable(work.path()));
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (chdir(home.toLocal8Bit().constData()) != 0)
            _exit(126);
        std::freopen(out.c_str(), "w", stdout);
        std::freopen(err.c_str(), "w", stderr);
        std::vector<char*> cargv;
        for (std::string& a : argvStore)
            cargv.push_back(a.data());
        cargv.push_back(nullptr);
        std::vector<char*> cenv;
        for (std::string& e : env)
            cenv.push_back(e.data());
        cenv.push_back(nullptr);
        execve(program.c_str(), cargv.data(), cenv.data());
        _exit(127);
    }
    if (child < 0) {
        kill(-server, SIGTERM);
        return 2;
    }
    setpgid(child, child);
    g_program = child;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Whatever the program left running (the simulator) goes with it.
    kill(-child, SIGKILL);
    kill(-server, SIGTERM);
    waitpid(server, nullptr, 0);

    QFile reportFile(reportPath);
    QString reportText;
    if (reportFile.open(QIODevice::ReadOnly))
        reportText = QString::fromUtf8(reportFile.readAll());
    std::fprintf(stdout, "%s", reportText.toUtf8().constData());
    const bool exitedClean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const bool passed = reportText.contains(QLatin1String("\nverdict: pass")) && !reportText.contains("FAIL: ");
    if (!exitedClean || !passed) {
        std::fprintf(stdout, "--- program exit: %s %d\n", WIFEXITED(status) ? "code" : "signal",
                     WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
        std::fprintf(stdout, "--- stderr (last lines):\n%s\n", qPrintable(tail(QString::fromStdString(err), 80)));
        std::fprintf(stdout, "--- stdout (last lines):\n%s\n", qPrintable(tail(QString::fromStdString(out), 20)));
        std::fprintf(stdout, "vp_road: %s at %s failed\n", qPrintable(road), qPrintable(tag));
        if (qEnvironmentVariableIsSet("VP_ROAD_KEEP"))
            work.setAutoRemove(false);
        return 1;
    }
    std::fprintf(stdout, "vp_road: %s at %s passed\n", qPrintable(road), qPrintable(tag));
    return 0;
}
