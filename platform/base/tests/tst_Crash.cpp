#include <base/Crash.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Written by the tidy function from inside the signal handler.
char g_marker[4096];

void tidyWritesMarker(void* context)
{
    const int fd = ::open(g_marker, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        const char* text = static_cast<const char*>(context);
        (void)!::write(fd, text, std::strlen(text));
        ::close(fd);
    }
}

volatile bool g_recurse = true;

// Recurses until the stack is gone; the volatile buffer keeps every frame.
int overflowStack(int n)
{
    volatile char frame[4096];
    frame[0] = static_cast<char>(n);
    if (!g_recurse)
        return frame[0];
    return overflowStack(n + 1) + frame[0];
}

struct CrashOutcome {
    int exitStatus = -1;  // -1: did not exit normally
    pid_t pid = 0;
};

// Runs `crash` in a child with the handler armed; the parent waits.
template <typename Crash>
CrashOutcome runChild(const QString& root, Crash crash)
{
    const QByteArray marker = QFile::encodeName(root + "/tidy.ran");
    std::memset(g_marker, 0, sizeof g_marker);
    std::memcpy(g_marker, marker.constData(), size_t(marker.size()));

    const pid_t pid = ::fork();
    if (pid == 0) {
        static char context[] = "tidied";
        if (!vp::crash::install(root + "/DMP", &tidyWritesMarker, context))
            ::_exit(90);
        vp::crash::setTidyFiles({root + "/vp.co"}, {{root + "/tmp.log", root + "/kept.log"},
                                                     {root + "/new.log", root + "/unsaved/prj/new.log"}});
        crash();
        ::_exit(91);  // the crash did not happen
    }
    CrashOutcome out;
    out.pid = pid;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        out.exitStatus = WEXITSTATUS(status);
    return out;
}

void writeFile(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

}  // namespace

TEST(Crash, EachFatalSignalWritesADumpTidiesAndExitsWithThree)
{
    const struct {
        int sig;
        const char* name;
    } fatalSignals[] = {
        {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"}, {SIGABRT, "SIGABRT"},
    };
    for (const auto& s : fatalSignals) {
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QString root = tmp.path();
        writeFile(root + "/vp.co");
        writeFile(root + "/tmp.log");
        writeFile(root + "/new.log");

        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const int sig = s.sig;
        const CrashOutcome out = runChild(root, [sig] { ::raise(sig); });
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);

        EXPECT_EQ(out.exitStatus, vp::crash::kExitCode) << s.name;

        const QStringList dumps = QDir(root + "/DMP").entryList({"*.dmp"}, QDir::Files);
        ASSERT_EQ(dumps.size(), 1) << s.name;
        const QRegularExpressionMatch m =
            QRegularExpression("^(\\d{14})_(\\d+)\\.dmp$").match(dumps.first());
        ASSERT_TRUE(m.hasMatch()) << qPrintable(dumps.first());
        EXPECT_EQ(m.captured(2).toLongLong(), qint64(out.pid));
        const QDateTime stamp = QDateTime::fromString(m.captured(1), "yyyyMMddHHmmss");
        EXPECT_TRUE(stamp >= before.addMSecs(-before.time().msec()) && stamp <= after)
            << qPrintable(m.captured(1));
        EXPECT_EQ(dumps.first(), vp::crash::dumpFileName(stamp, out.pid));

        QFile dump(root + "/DMP/" + dumps.first());
        ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
        const QByteArray text = dump.readAll();
        EXPECT_TRUE(text.contains(QByteArray("(") + s.name + ")")) << text.constData();
        EXPECT_TRUE(text.contains("backtrace:\n")) << text.constData();

        // The tidy step ran: lock file gone, log moved, function called.
        EXPECT_FALSE(QFile::exists(root + "/vp.co")) << s.name;
        EXPECT_FALSE(QFile::exists(root + "/tmp.log")) << s.name;
        EXPECT_TRUE(QFile::exists(root + "/kept.log")) << s.name;
        // A log whose folder is not there yet gets it.
        EXPECT_FALSE(QFile::exists(root + "/new.log")) << s.name;
        EXPECT_TRUE(QFile::exists(root + "/unsaved/prj/new.log")) << s.name;
        QFile marker(root + "/tidy.ran");
        ASSERT_TRUE(marker.open(QIODevice::ReadOnly)) << s.name;
        EXPECT_EQ(marker.readAll(), QByteArray("tidied"));
    }
}

TEST(Crash, StackOverflowStillLeavesADump)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const CrashOutcome out = runChild(tmp.path(), [] { overflowStack(0); });
    EXPECT_EQ(out.exitStatus, vp::crash::kExitCode);
    EXPECT_EQ(QDir(tmp.path() + "/DMP").entryList({"*.dmp"}, QDir::Files).size(), 1);
    EXPECT_TRUE(QFile::exists(tmp.path() + "/tidy.ran"));
}

TEST(Crash, UninstallGivesTheCrashBackToTheSystem)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path();
    const pid_t pid = ::fork();
    if (pid == 0) {
        vp::crash::install(root + "/DMP");
        vp::crash::uninstall();
        ::raise(SIGSEGV);
        ::_exit(91);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Whatever handled it before (the system, a sanitizer runtime) did: not us.
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == vp::crash::kExitCode);
    EXPECT_FALSE(QDir(root + "/DMP").exists());
}
