#pragma once
// Crash handler: a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT)
// writes a text dump DMP/YYYYMMDDhhmmss_<pid>.dmp (signal, fault address,
// backtrace), runs the tidy step (project lock file, temporary logs) and ends
// the process with exit code 3, so that whoever started it sees a failure.
//
// The handler runs on an alternate stack (a stack overflow still gets its
// dump) and only makes async-signal-safe calls: everything it needs, paths
// included, is prepared when it is armed or when the tidy files change.

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class QDateTime;

namespace vp::crash {

constexpr int kExitCode = 3;

// Called last on the crash path, with the context given to install(). It runs
// inside a signal handler: it may only make async-signal-safe calls.
using TidyFn = void (*)(void* context);

// Arms the handler for the whole process and gives the calling thread an
// alternate signal stack. dumpDir is created when a dump is written. A second
// call replaces the settings. False when a handler could not be installed.
bool install(const QString& dumpDir, TidyFn tidy = nullptr, void* context = nullptr);
// Restores the previous handlers: from here on a crash is the system's.
void uninstall();
bool isInstalled();

// Files that the crash path removes (the project's lock file) and moves
// (temporary log files of an unsaved project) before the tidy function runs.
// Replaces the previous lists; call again whenever the open project changes.
void setTidyFiles(const QStringList& remove, const QVector<QPair<QString, QString>>& moves = {});

// Gives the calling thread its own alternate signal stack (threads that may
// overflow their stack and should still leave a dump).
void installThreadStack();

// "YYYYMMDDhhmmss_<pid>.dmp" for the given local time.
QString dumpFileName(const QDateTime& localTime, qint64 pid);

}  // namespace vp::crash
