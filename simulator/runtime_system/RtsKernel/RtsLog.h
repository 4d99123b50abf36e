// Console log of the runtime: every kernel message goes through here.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>

// Formats the text and prints it to standard output. Frequent service traces
// (texts holding "EXTENDED", "RTS_READ_VAR" or "RTS_READ_STATUS") are dropped.
void RtsLogMessage(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
void RtsLogMessageV(const char* pszFormat, va_list args);

// Printing to standard output on (the default) or off; the capture below
// still receives every text. A fuzz run switches the console off.
void RtsLogSetConsole(bool bOn);

// A second receiver of every printed text, for tests that check messages
// in-process. An empty function removes it.
void RtsLogSetCapture(std::function<void(const std::string&)> capture);

// "[LINE]:%04u [FUN]:%s Warning: <condition> failed.\n": the line that an
// argument check prints before the function gives up.
#define RTS_CHECK_WARN(cond)                                                                      \
    RtsLogMessage("[LINE]:%04u [FUN]:%s Warning: %s failed.\n", static_cast<unsigned>(__LINE__), \
                  __func__, #cond)
