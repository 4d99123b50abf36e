#pragma once

#include <QMutex>
#include <QString>

#include <memory>

class QFile;

// Severity of one entry. Any value other than these three writes nothing.
enum log_level : int {
    log_info = 0,   // "INFOR:"
    log_error = 1,  // "ERROR:"
    log_fatal = 2,  // "FATAL:"
};

// Process-wide writer of diagnostic entries into rolling files below
// "<current folder>/log". Logging is on only while a file named
// "debugswitch" exists in the current folder; it is looked for on every call.
//
// Each entry is "yyyy-MM-dd hh:mm:ss <PREFIX><message>[<function>():<line>]",
// UTF-8, with no line end added. A file grows until an entry finds it larger
// than the maximum size; that entry starts a new file named after the local
// time ("yyyyMMddhhmmss.log"). Starting a file trims the folder to the
// newest (maximum count - 1) log files, so that the new one makes the count.
//
// All members are safe to call from several threads; the first call to
// getInstance() should happen before threads start logging.
class CLog
{
public:
    static CLog& getInstance();
    ~CLog();

    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    void writeLog(log_level level, const QString& function, int line, const QString& message);
    void setFileSize(unsigned int bytes);     // default 10485760
    void setFileCount(unsigned short count);  // default 10

private:
    CLog();

    void write(const QString& text);
    void newFile();
    void deleteEarliestFile();

    friend class CLogTestSeam;  // tests only: clock and file reset

    unsigned int m_maxFileSize;
    unsigned short m_maxFileCount;
    std::unique_ptr<QFile> m_file;  // current file; may be an unopened one
    QMutex m_mutex;
};
