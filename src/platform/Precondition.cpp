/*
 * Routes failed checks to one replaceable, process-wide handler, or to the error log when none is
 * set. RecordingPreconditions swaps itself in as that handler and puts the old one back when
 * destroyed, so recorders must end in reverse order of creation. While one records, reports reach
 * neither the earlier handler nor the log.
 */
#include "platform/Precondition.h"

#include "platform/Log.h"

namespace norvatek::platform {
namespace {

std::mutex g_preconditionMutex;
PreconditionHandler g_preconditionHandler;

}  // namespace

PreconditionHandler setPreconditionHandler(PreconditionHandler handler) {
    std::lock_guard lock(g_preconditionMutex);
    std::swap(g_preconditionHandler, handler);
    return handler;
}

bool require(bool condition, std::string_view conditionText) {
    if (condition) return true;
    const std::string report = "Invalid parameter not satisfying: " + std::string(conditionText);
    PreconditionHandler handler;
    {
        // Copied out and called without the lock, so a handler may itself call require or
        // setPreconditionHandler without deadlock.
        std::lock_guard lock(g_preconditionMutex);
        handler = g_preconditionHandler;
    }
    if (handler)
        handler(report);
    else
        logError("{}", report);
    return false;
}

RecordingPreconditions::RecordingPreconditions() {
    m_previous = setPreconditionHandler([this](std::string_view report) {
        std::lock_guard lock(m_mutex);
        m_reports.emplace_back(report);
    });
}

RecordingPreconditions::~RecordingPreconditions() {
    setPreconditionHandler(std::move(m_previous));
}

std::vector<std::string> RecordingPreconditions::reports() const {
    std::lock_guard lock(m_mutex);
    return m_reports;
}

void RecordingPreconditions::clear() {
    std::lock_guard lock(m_mutex);
    m_reports.clear();
}

}  // namespace norvatek::platform
