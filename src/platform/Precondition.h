#pragma once
// Preconditions that callers must meet (a required argument given, a value in range). A violation is
// reported as "Invalid parameter not satisfying: <condition>" through the installed handler, by default
// logged as an error; the operation that checked it then does nothing. It never aborts the program.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek::platform {

using PreconditionHandler = std::function<void(std::string_view report)>;

// Installs a handler; returns the previous one. An empty handler restores the logging default.
PreconditionHandler setPreconditionHandler(PreconditionHandler handler);

// Returns `condition`; when it is false, reports `conditionText` first.
bool require(bool condition, std::string_view conditionText);

// Records every report while it lives (from any thread) and restores the previous handler.
class RecordingPreconditions {
public:
    RecordingPreconditions();
    ~RecordingPreconditions();
    RecordingPreconditions(const RecordingPreconditions&) = delete;
    RecordingPreconditions& operator=(const RecordingPreconditions&) = delete;

    std::vector<std::string> reports() const;
    bool empty() const { return reports().empty(); }
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_reports;
    PreconditionHandler m_previous;
};

}  // namespace norvatek::platform
