#include <logsink/CLog.h>

#include "CLogTestSeam.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <ostream>
#include <thread>
#include <vector>

// Readable failure output for Qt texts and lists of them.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The tests drive the clock: entry times and file names come from here.
const QDateTime kBase(QDate(2024, 3, 5), QTime(14, 7, 9));
std::atomic<qint64> g_offset{0};      // seconds after kBase
std::atomic<bool> g_stepping{false};  // advance one second per reading

QDateTime testClock()
{
    return kBase.addSecs(g_stepping ? g_offset++ : g_offset.load());
}

QString stamp(qint64 secs, const char* format = "yyyyMMddhhmmss")
{
    return kBase.addSecs(secs).toString(QLatin1String(format));
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void touch(const QString& path, const QByteArray& data = QByteArray())
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
}

// Messages captured from qDebug/qWarning while a test runs.
QStringList* g_messages = nullptr;
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (g_messages)
        g_messages->append(text);
}

class CLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldCwd = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        g_offset = 0;
        g_stepping = false;
        CLogTestSeam::setClock(&testClock);
        CLogTestSeam::closeCurrentFile();
        log().setFileSize(10485760);
        log().setFileCount(10);
    }

    void TearDown() override
    {
        CLogTestSeam::closeCurrentFile();
        CLogTestSeam::setClock(nullptr);
        QDir::setCurrent(m_oldCwd);
    }

    static CLog& log() { return CLog::getInstance(); }

    void switchOn() { touch(m_dir.filePath("debugswitch")); }
    void switchOff() { ASSERT_TRUE(QFile::remove(m_dir.filePath("debugswitch"))); }

    QString logDir() const { return m_dir.filePath("log"); }
    QString logFile(qint64 secs) const { return logDir() + "/" + stamp(secs) + ".log"; }
    QStringList logFiles() const
    {
        return QDir(logDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // A 40-byte entry: 26 bytes time and prefix, 7 message, 7 "[f():1]".
    void entry40(int n) { log().writeLog(log_info, "f", 1, QStringLiteral("entry%1").arg(n, 2, 10, QChar('0'))); }

    QTemporaryDir m_dir;
    QString m_oldCwd;
};

TEST_F(CLogTest, WithoutSwitchFileNothingIsCreatedAtAnyLevel)
{
    for (int level : {0, 1, 2, 3})
        log().writeLog(log_level(level), "func", 10, "text");
    EXPECT_FALSE(QFileInfo::exists(logDir()));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
}

TEST_F(CLogTest, LevelsOutsideTheThreeWriteNothing)
{
    switchOn();
    for (int level : {3, -1, 100})
        log().writeLog(log_level(level), "func", 10, "text");
    EXPECT_FALSE(QFileInfo::exists(logDir()));

    log().writeLog(log_fatal, "func", 10, "text");
    EXPECT_EQ(logFiles(), QStringList{stamp(0) + ".log"});
}

TEST_F(CLogTest, EntryTextCarriesTimePrefixMessageFunctionAndLine)
{
    switchOn();
    struct Case {
        log_level level;
        QString function;
        int line;
        QString message;
        QByteArray expected;
    };
    const QByteArray time = stamp(0, "yyyy-MM-dd hh:mm:ss").toLatin1();
    const Case cases[] = {
        {log_info, "open", 7, "ready", time + " INFOR:ready[open():7]"},
        {log_error, "Cls::run", -3, "a\nb", time + " ERROR:a\nb[Cls::run():-3]"},
        {log_fatal, "f", 123456, "", time + " FATAL:[f():123456]"},
        // Placeholders inside the texts stay as written.
        {log_info, "g%1", 1, "50% done, %2 %4 left", time + " INFOR:50% done, %2 %4 left[g%1():1]"},
        {log_info, QString::fromUtf8("启动"), 2, QString::fromUtf8("控制器 ü"),
         time + " INFOR:" + QByteArray("控制器 ü") + "[" + QByteArray("启动") + "():2]"},
    };
    QByteArray expected;
    for (const Case& c : cases) {
        log().writeLog(c.level, c.function, c.line, c.message);
        expected += c.expected;
        EXPECT_EQ(readAll(logFile(0)), expected) << c.message.toStdString();
    }
    EXPECT_EQ(logFiles(), QStringList{stamp(0) + ".log"});
}

TEST_F(CLogTest, SwitchFileIsLookedForOnEveryCall)
{
    switchOn();
    log().writeLog(log_info, "f", 1, "one");
    switchOff();
    log().writeLog(log_info, "f", 2, "two");
    switchOn();
    log().writeLog(log_info, "f", 3, "three");

    const QByteArray content = readAll(logFile(0));
    EXPECT_TRUE(content.contains("one"));
    EXPECT_FALSE(content.contains("two"));
    EXPECT_TRUE(content.contains("three"));
}

// The entry that finds the file larger than the maximum starts a new file; the
// entry that makes it larger stays in the old one. Entries are 40 bytes.
TEST_F(CLogTest, RotatesWhenAnEntryFindsTheFileLargerThanTheMaximum)
{
    switchOn();
    struct Case {
        unsigned int maximum;
        int entriesInFirstFile;
    };
    for (const Case c : {Case{100, 3}, Case{80, 3}, Case{79, 2}, Case{0, 1}}) {
        SCOPED_TRACE(c.maximum);
        CLogTestSeam::closeCurrentFile();
        QDir(logDir()).removeRecursively();
        log().setFileSize(c.maximum);
        g_offset = 0;
        for (int n = 0; n < 4; ++n) {
            entry40(n);
            ++g_offset;
        }
        const QByteArray first = readAll(logFile(0));
        EXPECT_EQ(first.size(), 40 * c.entriesInFirstFile);
        EXPECT_TRUE(first.startsWith(stamp(0, "yyyy-MM-dd hh:mm:ss").toLatin1() + " INFOR:entry00"));
        const QByteArray second = readAll(logFile(c.entriesInFirstFile));
        EXPECT_TRUE(second.startsWith(stamp(c.entriesInFirstFile, "yyyy-MM-dd hh:mm:ss").toLatin1()
                                      + QStringLiteral(" INFOR:entry%1").arg(c.entriesInFirstFile, 2, 10, QChar('0')).toLatin1()));
        EXPECT_GE(logFiles().size(), 2);
    }
}

TEST_F(CLogTest, NewFileWithinTheSameSecondAppendsToTheSameName)
{
    switchOn();
    log().setFileSize(10);
    entry40(1);
    entry40(2);  // finds 40 > 10, starts a "new" file with the same name
    entry40(3);
    EXPECT_EQ(logFiles(), QStringList{stamp(0) + ".log"});
    EXPECT_EQ(readAll(logFile(0)).size(), 120);
}

// Files A, B, C (oldest first by modification time; names sorted the other
// way round so that only the time can give the order), plus things that are
// not log files. Starting a new file trims to the newest (count - 1).
TEST_F(CLogTest, StartingAFileKeepsOnlyTheNewestLogFiles)
{
    switchOn();
    struct Case {
        unsigned short count;
        QStringList remaining;
    };
    const Case cases[] = {
        {4, {"a.log", "b.log", "c.log"}},
        {3, {"b.log", "c.log"}},
        {2, {"c.log"}},
        {1, {}},
        {0, {}},
    };
    const QStringList names{"z_a", "y_b", "x_c"};  // A, B, C
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        CLogTestSeam::closeCurrentFile();
        QDir(logDir()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(logDir() + "/old.log"));  // a folder: never touched
        touch(logDir() + "/notes.txt", "keep");
        for (int i = 0; i < names.size(); ++i) {
            QFile f(logDir() + "/" + names[i] + ".log");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
            f.flush();  // a later flush would stamp the file with the real time
            ASSERT_TRUE(f.setFileTime(kBase.addDays(-10 + i), QFileDevice::FileModificationTime));
        }
        log().setFileCount(c.count);
        log().writeLog(log_info, "f", 1, "new");

        QStringList expected;
        for (const QString& r : c.remaining)
            expected << names[r.at(0).toLatin1() - 'a'] + ".log";
        expected << stamp(0) + ".log" << "notes.txt";
        expected.sort();
        EXPECT_EQ(logFiles(), expected);
        EXPECT_TRUE(QFileInfo(logDir() + "/old.log").isDir());
    }
}

// Rotating through many files keeps the newest ones, also when their
// modification times fall into the same clock tick.
TEST_F(CLogTest, RotationKeepsTheCountWithTheNewestFiles)
{
    switchOn();
    log().setFileSize(1);
    log().setFileCount(3);
    for (int n = 0; n < 7; ++n) {
        entry40(n);
        ++g_offset;
    }
    EXPECT_EQ(logFiles(), (QStringList{stamp(4) + ".log", stamp(5) + ".log", stamp(6) + ".log"}));
    EXPECT_TRUE(readAll(logFile(6)).contains("entry06"));
}

// Files stamped within the same clock tick are ordered by their names, which
// are their creation times.
TEST_F(CLogTest, EqualModificationTimesFallBackToTheNames)
{
    switchOn();
    ASSERT_TRUE(QDir().mkpath(logDir()));
    for (qint64 secs : {-1, -3, -6, -2, -5, -4}) {
        QFile f(logFile(secs));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.setFileTime(kBase.addDays(-1), QFileDevice::FileModificationTime));
    }
    log().setFileCount(3);
    log().writeLog(log_info, "f", 1, "new");
    EXPECT_EQ(logFiles(), (QStringList{stamp(-2) + ".log", stamp(-1) + ".log", stamp(0) + ".log"}));
}

TEST_F(CLogTest, MissingLogFolderIsCreated)
{
    switchOn();
    log().setFileSize(10);
    log().writeLog(log_error, "f", 1, "first");
    EXPECT_TRUE(readAll(logFile(0)).contains("first"));

    // The folder disappears while a file is open; the next file brings it back.
    ASSERT_TRUE(QDir(logDir()).removeRecursively());
    g_offset = 5;
    log().writeLog(log_error, "f", 2, "second");
    EXPECT_EQ(logFiles(), QStringList{stamp(5) + ".log"});
    EXPECT_TRUE(readAll(logFile(5)).contains("ERROR:second[f():2]"));
}

TEST_F(CLogTest, UnopenableFileIsReportedAndItsEntriesDropped)
{
    switchOn();
    touch(logDir(), "not a folder");  // "log" is a plain file: no folder, no open
    QStringList messages;
    g_messages = &messages;
    const QtMessageHandler old = qInstallMessageHandler(captureMessage);
    log().writeLog(log_info, "f", 1, "lost");
    log().writeLog(log_info, "f", 2, "lost too");
    qInstallMessageHandler(old);
    g_messages = nullptr;

    EXPECT_EQ(messages.count("Open log file faiured!"), 1) << messages.join('|').toStdString();
    EXPECT_EQ(readAll(logDir()), QByteArray("not a folder"));
}

// Splits the concatenated entries of the threads' messages "T<thread>-<n>",
// failing on anything that is not a whole entry.
QStringList splitEntries(const QByteArray& content)
{
    static const QRegularExpression entry(
        QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d INFOR:(T\\d+-\\d+)\\[worker\\(\\):(\\d+)\\]"));
    const QString text = QString::fromUtf8(content);
    QStringList found;
    int pos = 0;
    auto it = entry.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        EXPECT_EQ(m.capturedStart(), pos) << "garbled text before " << m.captured(1).toStdString();
        EXPECT_EQ(m.captured(2), m.captured(1).section('-', 0, 0).mid(1));  // line carries the thread
        pos = m.capturedEnd();
        found << m.captured(1);
    }
    EXPECT_EQ(pos, text.size()) << "garbled tail";
    return found;
}

void runWriters(int threads, int perThread)
{
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t, perThread] {
            for (int n = 0; n < perThread; ++n)
                CLog::getInstance().writeLog(log_info, "worker", t, QStringLiteral("T%1-%2").arg(t).arg(n));
        });
    }
    for (std::thread& w : workers)
        w.join();
}

QSet<QString> expectedEntries(int threads, int perThread)
{
    QSet<QString> all;
    for (int t = 0; t < threads; ++t)
        for (int n = 0; n < perThread; ++n)
            all.insert(QStringLiteral("T%1-%2").arg(t).arg(n));
    return all;
}

TEST_F(CLogTest, ConcurrentWritersLoseNothingAndNeverInterleave)
{
    switchOn();
    constexpr int kThreads = 8, kPerThread = 400;
    runWriters(kThreads, kPerThread);

    ASSERT_EQ(logFiles(), QStringList{stamp(0) + ".log"});
    const QStringList found = splitEntries(readAll(logFile(0)));
    EXPECT_EQ(found.size(), kThreads * kPerThread);
    EXPECT_EQ(QSet<QString>(found.begin(), found.end()), expectedEntries(kThreads, kPerThread));
}

TEST_F(CLogTest, ConcurrentWritersAcrossRotationsLoseNothing)
{
    switchOn();
    g_stepping = true;  // every reading is a new second: every new file has its own name
    log().setFileSize(2000);
    log().setFileCount(1000);
    constexpr int kThreads = 8, kPerThread = 200;
    runWriters(kThreads, kPerThread);

    QStringList found;
    const QStringList files = logFiles();
    EXPECT_GT(files.size(), 10);
    for (const QString& name : files) {
        const QByteArray content = readAll(logDir() + "/" + name);
        EXPECT_LE(content.size(), 2000 + 64) << name.toStdString();
        found += splitEntries(content);
    }
    EXPECT_EQ(found.size(), kThreads * kPerThread);
    EXPECT_EQ(QSet<QString>(found.begin(), found.end()), expectedEntries(kThreads, kPerThread));
}

} // namespace
