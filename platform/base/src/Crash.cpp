/*
 * Catches fatal signals, writes a text dump, tidies files and ends the process. Normal code
 * prepares everything under a mutex: the dump folder, the time offset and a plan of file paths as
 * plain C strings. The handler takes no lock; it reads that state and the plan through an atomic
 * pointer. The first crashing thread claims the dump, then writes it, runs the tidy step and
 * exits. Replaced plans are kept while the handlers are armed, because a crash may still be
 * reading them.
 */
#include <base/Crash.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vp::crash {

namespace {

// State::previous is indexed in step with this array, so install and uninstall must walk both in
// the same order.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr size_t kAltStackSize = 256 * 1024;  // sanitizer builds have large frames
constexpr size_t kPathMax = 4096;

// Paths of the tidy step, converted to file-system bytes ahead of time.
struct TidyPlan {
    // The strings here and in moves belong to the plan; they come from malloc in dupPath and are
    // released by freePlan.
    std::vector<char*> remove;
    std::vector<std::pair<char*, char*>> moves;
};

// Fixed arrays and plain values, so the handler can read them without allocating or calling Qt.
struct State {
    char dumpDir[kPathMax] = {};
    TidyFn tidy = nullptr;
    void* context = nullptr;
    long utcOffset = 0;  // seconds east of UTC, taken when armed
    // What sigaction reported for each signal before arming; uninstall puts these back.
    struct sigaction previous[kSignalCount];
    bool installed = false;
};

std::mutex g_mutex;  // guards changes; the handler only reads
State g_state;
std::atomic<TidyPlan*> g_plan{nullptr};
std::vector<TidyPlan*> g_retired;  // never freed while a crash might read them
std::atomic<long> g_owner{0};      // thread writing the dump

char* dupPath(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    char* out = static_cast<char*>(std::malloc(static_cast<size_t>(bytes.size()) + 1));
    // The extra byte copies the terminating NUL that QByteArray keeps after its data.
    std::memcpy(out, bytes.constData(), static_cast<size_t>(bytes.size()) + 1);
    return out;
}

void freePlan(TidyPlan* plan)
{
    if (!plan)
        return;
    for (char* p : plan->remove)
        std::free(p);
    for (auto& m : plan->moves) {
        std::free(m.first);
        std::free(m.second);
    }
    delete plan;
}

// --- async-signal-safe text building ---------------------------------------

struct Text {
    // Larger than the longest path, so a dump path and the short words around it fit in one
    // buffer.
    char buf[kPathMax + 256];
    size_t len = 0;
    void add(const char* s)
    {
        // Text that does not fit is cut off, with one byte kept for the NUL.
        while (*s && len + 1 < sizeof buf)
            buf[len++] = *s++;
        buf[len] = '\0';
    }
    // Digits are produced from the lowest up, padded with zeros and then copied in reverse: 7 with
    // minDigits 2 gives "07", and 26 in base 16 gives "1a". The do loop makes zero print as "0".
    void addUnsigned(unsigned long long v, int minDigits = 1, int base = 10)
    {
        char digits[32];
        int n = 0;
        do {
            const int d = static_cast<int>(v % static_cast<unsigned>(base));
            digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
            v /= static_cast<unsigned>(base);
        } while (v && n < 32);
        while (n < minDigits && n < 32)
            digits[n++] = '0';
        while (n > 0 && len + 1 < sizeof buf)
            buf[len++] = digits[--n];
        buf[len] = '\0';
    }
};

// write may take only part of the data or be interrupted by a signal, so the rest is offered
// again. Any other error ends the attempt silently, since the crash path has nobody to report to.
void writeAll(int fd, const char* data, size_t len)
{
    while (len > 0) {
        const ssize_t n = ::write(fd, data, len);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        len -= static_cast<size_t>(n);
    }
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

struct Civil {
    long long year;
    unsigned month, day, hour, minute, second;
};

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's method).
Civil civilFromSeconds(long long secs)
{
    long long days = secs / 86400;
    long long rem = secs % 86400;
    // Division rounds toward zero, so times before 1970 need a step back: -1 gives rem 86399 and
    // day -1, which is 1969-12-31 23:59:59.
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    // Moves day 0 to 0000-03-01. Years counted from March have the leap day at their end, so the
    // month lengths before it follow one formula.
    days += 719468;
    // An era is 400 years, or 146097 days, after which the calendar repeats. For 1970-01-01 the
    // 719468 days give era 4 and day 135080 within it.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    // Takes out the leap days before dividing by 365: day 135080 gives year 369 of the era and day
    // 306 of that year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month 0 is March. Day 306 gives mp 10, thus January, day 1; January and February belong to
    // the next calendar year, so 369 + 1600 + 1 is 1970.
    const unsigned mp = (5 * doy + 2) / 153;
    Civil c{};
    c.day = doy - (153 * mp + 2) / 5 + 1;
    c.month = mp < 10 ? mp + 3 : mp - 9;
    c.year = static_cast<long long>(yoe) + era * 400 + (c.month <= 2 ? 1 : 0);
    c.hour = static_cast<unsigned>(rem / 3600);
    c.minute = static_cast<unsigned>(rem % 3600 / 60);
    c.second = static_cast<unsigned>(rem % 60);
    return c;
}

void writeDump(int sig, const siginfo_t* info)
{
    if (!g_state.dumpDir[0])
        return;
    ::mkdir(g_state.dumpDir, 0755);  // an existing folder is fine

    // The offset was stored when the handler was armed, because localtime_r is not
    // async-signal-safe.
    const Civil now = civilFromSeconds(static_cast<long long>(std::time(nullptr)) + g_state.utcOffset);
    Text path;
    path.add(g_state.dumpDir);
    path.add("/");
    path.addUnsigned(static_cast<unsigned long long>(now.year), 4);
    path.addUnsigned(now.month, 2);
    path.addUnsigned(now.day, 2);
    path.addUnsigned(now.hour, 2);
    path.addUnsigned(now.minute, 2);
    path.addUnsigned(now.second, 2);
    path.add("_");
    path.addUnsigned(static_cast<unsigned long long>(::getpid()));
    path.add(".dmp");

    // Mode 0600 lets only the owner read the dump, which reveals details of the process.
    const int fd = ::open(path.buf, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Text note;
    note.add("crash: ");
    note.add(signalName(sig));
    // Without a file the crash is still reported on stderr, and the caller goes on with the tidy
    // step.
    if (fd < 0) {
        note.add(", no dump written to ");
        note.add(path.buf);
        note.add("\n");
        writeAll(STDERR_FILENO, note.buf, note.len);
        return;
    }

    Text head;
    head.add("signal: ");
    head.addUnsigned(static_cast<unsigned long long>(sig));
    head.add(" (");
    head.add(signalName(sig));
    head.add(")\npid: ");
    head.addUnsigned(static_cast<unsigned long long>(::getpid()));
    head.add("\ntime: ");
    head.addUnsigned(static_cast<unsigned long long>(now.year), 4);
    head.add("-");
    head.addUnsigned(now.month, 2);
    head.add("-");
    head.addUnsigned(now.day, 2);
    head.add(" ");
    head.addUnsigned(now.hour, 2);
    head.add(":");
    head.addUnsigned(now.minute, 2);
    head.add(":");
    head.addUnsigned(now.second, 2);
    // An abort is sent by the process itself, not caused by a memory access, so si_addr holds no
    // address for it.
    if (info && sig != SIGABRT) {
        head.add("\naddress: 0x");
        head.addUnsigned(reinterpret_cast<unsigned long long>(info->si_addr), 1, 16);
    }
    head.add("\nbacktrace:\n");
    // The head is written before the stack is walked, so signal and time are on file even if the
    // backtrace itself crashes.
    writeAll(fd, head.buf, head.len);

    // At most 128 frames, held on the alternate stack; backtrace_symbols_fd then writes straight
    // to the file without allocating.
    void* frames[128];
    const int count = ::backtrace(frames, 128);
    ::backtrace_symbols_fd(frames, count, fd);
    ::close(fd);

    note.add(", dump written to ");
    note.add(path.buf);
    note.add("\n");
    writeAll(STDERR_FILENO, note.buf, note.len);
}

// Creates the folders above path that do not exist yet (mkdir only, so it
// may run in the handler). A project that was never saved has no folder of
// its own yet: its log still goes there.
void makeParents(const char* path)
{
    char buf[kPathMax];
    size_t len = 0;
    while (path[len] && len + 1 < sizeof buf) {
        buf[len] = path[len];
        ++len;
    }
    buf[len] = '\0';
    // Starts at 1 to skip the root slash. For /a/b/c.log it creates /a and /a/b; the last
    // component is left alone, being the file. Folders that exist make mkdir fail, which is
    // ignored.
    for (size_t i = 1; i < len; ++i) {
        if (buf[i] != '/')
            continue;
        buf[i] = '\0';
        ::mkdir(buf, 0777);
        buf[i] = '/';
    }
}

// Removes come first, then moves, then the caller's function, which can therefore rely on both
// having been attempted.
void runTidy()
{
    if (const TidyPlan* plan = g_plan.load()) {
        for (const char* p : plan->remove)
            ::unlink(p);
        for (const auto& m : plan->moves) {
            // A source that does not exist is skipped before makeParents, so no empty target
            // folders are left behind.
            if (::access(m.first, F_OK) != 0)
                continue;
            makeParents(m.second);
            ::rename(m.first, m.second);
        }
    }
    if (g_state.tidy)
        g_state.tidy(g_state.context);
}

void onCrash(int sig, siginfo_t* info, void*)
{
    const long self = static_cast<long>(::syscall(SYS_gettid));
    long expected = 0;
    // Zero means no owner, and no thread has id 0. When the exchange fails, expected receives the
    // id of the thread that owns the crash path, which tells a nested crash from one in another
    // thread.
    if (!g_owner.compare_exchange_strong(expected, self)) {
        if (expected == self)
            ::_exit(kExitCode);  // crashed again inside the crash path
        for (;;)
            ::pause();  // another thread is writing the dump and will end the process
    }
    // The dump comes before the tidy step, so a fault while tidying cannot cost the record of the
    // first crash. _exit then skips exit handlers and static destructors, which might touch
    // damaged state.
    writeDump(sig, info);
    runTidy();
    ::_exit(kExitCode);
}

void* g_altStack = nullptr;  // the installing thread's stack, kept for the process

// Applies to the calling thread only, as the kernel keeps one alternate stack per thread. The
// memory must hold kAltStackSize bytes and outlive its registration.
bool setAltStack(void* memory)
{
    stack_t ss{};
    ss.ss_sp = memory;
    ss.ss_size = kAltStackSize;
    ss.ss_flags = 0;
    return ::sigaltstack(&ss, nullptr) == 0;
}

// Seconds east of UTC at this moment, daylight saving included: 28800 for UTC+8. Call it from
// normal code only.
long currentUtcOffset()
{
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    ::localtime_r(&now, &local);
    return local.tm_gmtoff;
}

}  // namespace

void installThreadStack()
{
    void* memory = std::malloc(kAltStackSize);
    // Failure is silent: the thread runs on without an alternate stack. Freeing null is allowed,
    // so one branch serves both cases.
    if (!memory || !setAltStack(memory)) {
        std::free(memory);
        return;
    }
    // A thread's stack memory lives as long as the process: the thread may
    // crash at any time until then.
    static std::mutex keepMutex;
    static std::vector<void*> kept;
    std::lock_guard<std::mutex> lock(keepMutex);
    kept.push_back(memory);
}

bool install(const QString& dumpDir, TidyFn tidy, void* context)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Absolute now: the handler must not depend on the folder current at crash time.
    const QByteArray dir = QFile::encodeName(QFileInfo(dumpDir).absoluteFilePath());
    // Refuses rather than cuts a long folder name: 4031 bytes pass, 4032 do not. The margin leaves
    // space for the terminator and the file name.
    if (dir.size() + 64 >= static_cast<int>(kPathMax))
        return false;

    // backtrace() loads its unwinder on first use, which allocates: do it now.
    void* warm[4];
    ::backtrace(warm, 4);

    if (!g_altStack) {
        g_altStack = std::malloc(kAltStackSize);
        if (!g_altStack || !setAltStack(g_altStack))
            return false;
    }

    // Clearing the whole array first supplies the terminating NUL, which memcpy does not copy.
    std::memset(g_state.dumpDir, 0, sizeof g_state.dumpDir);
    std::memcpy(g_state.dumpDir, dir.constData(), static_cast<size_t>(dir.size()));
    g_state.tidy = tidy;
    g_state.context = context;
    g_state.utcOffset = currentUtcOffset();
    // When already armed only the settings change. Calling sigaction again would store onCrash as
    // its own predecessor, and uninstall could no longer restore the real one.
    if (g_state.installed)
        return true;

    struct sigaction action {};
    action.sa_sigaction = &onCrash;
    // SA_SIGINFO passes the fault address to onCrash; SA_ONSTACK runs it on the alternate stack,
    // without which a stack overflow would leave it no room.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals)
        sigaddset(&action.sa_mask, sig);
    for (int i = 0; i < kSignalCount; ++i) {
        if (::sigaction(kSignals[i], &action, &g_state.previous[i]) != 0) {
            // All or nothing: if signal i fails, the handlers already replaced are put back.
            for (int j = 0; j < i; ++j)
                ::sigaction(kSignals[j], &g_state.previous[j], nullptr);
            return false;
        }
    }
    g_state.installed = true;
    return true;
}

void uninstall()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_state.installed)
        return;
    // The handlers go back before any plan is freed, so that a later crash no longer enters
    // onCrash and reads freed paths.
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &g_state.previous[i], nullptr);
    g_state.installed = false;
    g_state.tidy = nullptr;
    g_state.context = nullptr;
    // The tidy lists are dropped too, so they must be set again after a new install.
    freePlan(g_plan.exchange(nullptr));
    for (TidyPlan* plan : g_retired)
        freePlan(plan);
    g_retired.clear();
}

bool isInstalled()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_state.installed;
}

void setTidyFiles(const QStringList& remove, const QVector<QPair<QString, QString>>& moves)
{
    // The plan is built completely before it is published, so the handler sees either the old
    // lists or the new ones, never a mixture. It may be set before install and takes effect once
    // armed.
    auto* plan = new TidyPlan;
    for (const QString& path : remove)
        plan->remove.push_back(dupPath(path));
    for (const auto& move : moves)
        plan->moves.emplace_back(dupPath(move.first), dupPath(move.second));
    std::lock_guard<std::mutex> lock(g_mutex);
    // Only an armed handler may be reading the old plan.
    if (TidyPlan* old = g_plan.exchange(plan)) {
        if (g_state.installed)
            g_retired.push_back(old);
        else
            freePlan(old);
    }
}

QString dumpFileName(const QDateTime& localTime, qint64 pid)
{
    // writeDump builds the same form by hand because Qt calls may allocate; change both together.
    // 2024-03-05 07:08:09 with pid 42 gives 20240305070809_42.dmp.
    return localTime.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('_') + QString::number(pid) +
           QStringLiteral(".dmp");
}

}  // namespace vp::crash
