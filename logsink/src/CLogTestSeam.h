#pragma once

// Hooks for the tests of the log writer; not installed, not for callers.

#include <logsink/CLog.h>

#include <QDateTime>

class CLogTestSeam
{
public:
    using Clock = QDateTime (*)();

    // Replaces the local clock used for entry times and file names;
    // nullptr restores the system clock.
    static void setClock(Clock clock);

    // Closes and forgets the current file, as in a freshly started process.
    static void closeCurrentFile();
};
