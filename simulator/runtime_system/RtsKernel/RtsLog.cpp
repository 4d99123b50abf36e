#include "RtsLog.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

std::mutex& logMutex()
{
    static std::mutex m;
    return m;
}

std::function<void(const std::string&)>& captureFn()
{
    static std::function<void(const std::string&)> fn;
    return fn;
}

std::atomic<bool>& consoleOn()
{
    static std::atomic<bool> on{true};
    return on;
}

bool isDropped(const char* text)
{
    return std::strstr(text, "EXTENDED") || std::strstr(text, "RTS_READ_VAR") ||
           std::strstr(text, "RTS_READ_STATUS");
}

} // namespace

void RtsLogMessageV(const char* pszFormat, va_list args)
{
    if (!pszFormat)
        return;
    if (!consoleOn().load()) {
        std::lock_guard<std::mutex> lock(logMutex());
        if (!captureFn())
            return; // nobody reads it
    }
    va_list copy;
    va_copy(copy, args);
    char small[512];
    int need = std::vsnprintf(small, sizeof small, pszFormat, copy);
    va_end(copy);
    if (need < 0)
        return;
    std::string text;
    if (static_cast<size_t>(need) < sizeof small) {
        text.assign(small, static_cast<size_t>(need));
    } else {
        std::vector<char> big(static_cast<size_t>(need) + 1);
        std::vsnprintf(big.data(), big.size(), pszFormat, args);
        text.assign(big.data(), static_cast<size_t>(need));
    }
    if (isDropped(text.c_str()))
        return;
    std::lock_guard<std::mutex> lock(logMutex());
    if (consoleOn().load()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    if (captureFn())
        captureFn()(text);
}

void RtsLogMessage(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    RtsLogMessageV(pszFormat, args);
    va_end(args);
}

void RtsLogSetCapture(std::function<void(const std::string&)> capture)
{
    std::lock_guard<std::mutex> lock(logMutex());
    captureFn() = std::move(capture);
}

void RtsLogSetConsole(bool bOn)
{
    consoleOn() = bOn;
}
