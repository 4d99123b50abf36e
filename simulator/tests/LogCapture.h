// Collects what the runtime prints while a test runs.
#pragma once

#include "RtsLog.h"

#include <mutex>
#include <string>

class LogCapture {
public:
    LogCapture()
    {
        RtsLogSetCapture([this](const std::string& s) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_text += s;
        });
    }
    ~LogCapture() { RtsLogSetCapture({}); }

    bool has(const std::string& needle) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text.find(needle) != std::string::npos;
    }
    std::string text() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::string m_text;
};
