/*
 * Passes each message to the installed sink, or to stderr when there is none, one at a time under
 * a mutex; logMessage does not check the level, so filtering is left to its callers.
 */
#include "platform/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace norvatek::platform {
namespace {

std::atomic<LogLevel> g_level{LogLevel::Info};
std::mutex g_sinkMutex;
LogSink g_sink;

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "log";
}

}  // namespace

void setLogLevel(LogLevel level) { g_level = level; }
LogLevel logLevel() { return g_level; }

LogSink setLogSink(LogSink sink) {
    std::lock_guard lock(g_sinkMutex);
    // After the swap the parameter holds the previous sink, ready to return.
    std::swap(g_sink, sink);
    return sink;
}

void logMessage(LogLevel level, std::string_view message) {
    std::lock_guard lock(g_sinkMutex);
    if (g_sink) {
        // Runs with the mutex held, so a sink must not log or call setLogSink itself.
        g_sink(level, message);
        return;
    }
    fmt::print(stderr, "norvatek [{}] {}\n", levelName(level), message);
}

}  // namespace norvatek::platform
