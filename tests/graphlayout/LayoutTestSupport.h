#pragma once
// Helpers of the layout tests: a thread-safe capture of the log and a wait for work on the layout queue.

#include "platform/Log.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace norvatek::testing {

class LogCapture {
public:
    LogCapture() {
        m_previous = platform::setLogSink([this](platform::LogLevel, std::string_view line) {
            std::lock_guard lock(m_mutex);
            m_lines.emplace_back(line);
        });
    }
    ~LogCapture() { platform::setLogSink(m_previous); }
    std::vector<std::string> lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    long count(const std::string& line) const {
        const auto all = lines();
        return std::count(all.begin(), all.end(), line);
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    platform::LogSink m_previous;
};

// Waits up to five seconds for `done` (the layout's timer ticks every 50 ms).
template <typename F>
bool eventually(F done) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

}  // namespace norvatek::testing
