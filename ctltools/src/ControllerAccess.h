#pragma once
// The controller operation sequence every page follows: ask the controller
// for its version (model and lock), check them, open a connection of the
// operation's own with mode 1 (reads) or 6 (changes), and close it again.
// Always controller type 4.

#include <ctllink/ControllerLink.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vptools {

constexpr unsigned kReadMode = 1;
constexpr unsigned kChangeMode = 6;

// What an operation talks to. Taken from the current selection in the GUI
// thread; a worker thread gets its own copy when its job starts, so a later
// change of the selection never reaches a running job.
struct ControllerTarget
{
    QByteArray ip;  // UTF-8 text of the address, as the user left it
    int port = 0;
    QString model;  // the model selected when the operation started

    static ControllerTarget current();
};

// The answer of QervGetVersion.
struct VersionQuery
{
    int result = -1;
    tagVersionInfo info{};
    bool locked = false;
    unsigned char serial[33] = {};  // 32 bytes filled, one zero after
    unsigned char model[19] = {};   // 18 bytes filled, one zero after

    QByteArray modelText() const;
    bool modelIs(const QString& selected) const;
    // The version lines; the controller writes them in GBK.
    QStringList versionLines() const;
};

VersionQuery queryVersion(const ControllerTarget& target);

// Steps 1 to 3 of the sequence (version query, model, lock).
enum class SequenceCheck { Passed, VersionFailed, WrongModel, Locked };
SequenceCheck checkController(const ControllerTarget& target, VersionQuery* version = nullptr);
// The texts of the failed steps.
QString sequenceText(SequenceCheck check);

// A connection for the length of a scope; disconnected at its end, after a
// failed connect too (the library answers a handle that names nothing).
class ControllerSession
{
public:
    ControllerSession(const ControllerTarget& target, unsigned mode);
    ~ControllerSession();
    ControllerSession(const ControllerSession&) = delete;
    ControllerSession& operator=(const ControllerSession&) = delete;

    bool connected() const { return m_result == QervErr_Done; }
    bool fullAccess() const { return m_access == QervAccessFull; }
    int result() const { return m_result; }
    unsigned handle() const { return m_handle; }

private:
    unsigned m_handle = 0;
    enOnlineAccess m_access = QervAccessNone;
    int m_result = -1;
};

// The text of the connect failure.
QString loginFailedText();

} // namespace vptools
