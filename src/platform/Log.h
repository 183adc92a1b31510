#pragma once
// The system log: diagnostic lines of every subsystem go here (stderr by default).

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek::platform {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

using LogSink = std::function<void(LogLevel, std::string_view)>;

void setLogLevel(LogLevel level);
LogLevel logLevel();

// Replaces the sink (stderr by default); returns the previous one. An empty sink restores stderr.
LogSink setLogSink(LogSink sink);

void logMessage(LogLevel level, std::string_view message);

// While alive, the lines written to the log are kept here instead (the previous sink comes back after):
// the guard tests install to read what went to the log.
class RecordingLog {
public:
    RecordingLog() {
        m_previous = setLogSink([this](LogLevel, std::string_view line) { m_lines.emplace_back(line); });
    }
    ~RecordingLog() { setLogSink(m_previous); }
    RecordingLog(const RecordingLog&) = delete;
    RecordingLog& operator=(const RecordingLog&) = delete;

    const std::vector<std::string>& lines() const { return m_lines; }
    bool contains(std::string_view text) const {
        for (const auto& line : m_lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

private:
    std::vector<std::string> m_lines;
    LogSink m_previous;
};

template <typename... Args>
void logDebug(fmt::format_string<Args...> format, Args&&... args) {
    if (logLevel() <= LogLevel::Debug) logMessage(LogLevel::Debug, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void logInfo(fmt::format_string<Args...> format, Args&&... args) {
    if (logLevel() <= LogLevel::Info) logMessage(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void logWarning(fmt::format_string<Args...> format, Args&&... args) {
    if (logLevel() <= LogLevel::Warning)
        logMessage(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void logError(fmt::format_string<Args...> format, Args&&... args) {
    logMessage(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace norvatek::platform
