#include <logsink/CLog.h>

#include "CLogTestSeam.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLatin1String>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>

namespace {

constexpr unsigned int kDefaultFileSize = 10485760;
constexpr unsigned short kDefaultFileCount = 10;

std::atomic<CLogTestSeam::Clock> g_clock{nullptr};

QDateTime now()
{
    const CLogTestSeam::Clock clock = g_clock.load();
    return clock ? clock() : QDateTime::currentDateTime();
}

// Looked up in the current folder at the time of the call, so that a running
// program can be switched on and off by creating or removing the file.
bool switchPresent()
{
    return QFileInfo::exists(QStringLiteral("debugswitch"));
}

QString logFolderPath()
{
    return QDir::current().filePath(QStringLiteral("log"));
}

} // namespace

CLog& CLog::getInstance()
{
    static CLog instance;
    return instance;
}

CLog::CLog()
    : m_maxFileSize(kDefaultFileSize)
    , m_maxFileCount(kDefaultFileCount)
{
}

CLog::~CLog() = default;  // QFile closes on destruction

void CLog::setFileSize(unsigned int bytes)
{
    QMutexLocker lock(&m_mutex);
    m_maxFileSize = bytes;
}

void CLog::setFileCount(unsigned short count)
{
    QMutexLocker lock(&m_mutex);
    m_maxFileCount = count;
}

void CLog::writeLog(log_level level, const QString& function, int line, const QString& message)
{
    QMutexLocker lock(&m_mutex);
    if (!switchPresent())
        return;

    QLatin1String prefix;
    switch (level) {
    case log_info: prefix = QLatin1String("INFOR:"); break;
    case log_error: prefix = QLatin1String("ERROR:"); break;
    case log_fatal: prefix = QLatin1String("FATAL:"); break;
    default: return;
    }

    // One substitution pass: a '%' followed by digits inside the message or
    // the function name stays as written.
    const QString text = QStringLiteral("%1 %2%3[%4():%5]")
                             .arg(now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), prefix, message,
                                  function, QString::number(line));
    write(text);
}

void CLog::write(const QString& text)
{
    if (!m_file || m_file->size() > qint64(m_maxFileSize))
        newFile();
    if (m_file && m_file->isOpen()) {
        m_file->write(text.toUtf8());
        m_file->flush();
    }
}

void CLog::newFile()
{
    if (!switchPresent())
        return;

    m_file.reset();

    // A missing folder would make every later entry disappear; create it.
    const QString folder = logFolderPath();
    QDir().mkpath(folder);

    deleteEarliestFile();

    // Two files started within one second share the name; the second opening
    // appends to the first.
    const QString name = now().toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".log");
    m_file = std::make_unique<QFile>(QDir(folder).filePath(name));
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        qWarning() << "Open log file faiured!";
}

void CLog::deleteEarliestFile()
{
    QFileInfoList files =
        QDir(logFolderPath()).entryInfoList(QStringList{QStringLiteral("*.log")}, QDir::Files, QDir::Unsorted);
    if (files.size() < int(m_maxFileCount))
        return;

    // Oldest first; files touched within the same clock tick fall back to
    // their names, which are their creation times.
    std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime ta = a.lastModified();
        const QDateTime tb = b.lastModified();
        if (ta != tb)
            return ta < tb;
        return a.fileName() < b.fileName();
    });

    // Keep the newest (count - 1); the file about to be started completes the count.
    const int keep = m_maxFileCount > 0 ? int(m_maxFileCount) - 1 : 0;
    const int removeCount = files.size() - keep;
    for (int i = 0; i < removeCount; ++i) {
        const QString path = files.at(i).absoluteFilePath();
        qDebug() << "log file" << i << "removed:" << path;
        QFile::remove(path);
    }
}

void CLogTestSeam::setClock(Clock clock)
{
    g_clock.store(clock);
}

void CLogTestSeam::closeCurrentFile()
{
    CLog& log = CLog::getInstance();
    QMutexLocker lock(&log.m_mutex);
    log.m_file.reset();
}
