#pragma once
// The status line every long-running module writes to, and the stop request of its stop button.

#include "platform/Errors.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace norvatek::platform {

// Implemented by the application's status bar; absent before launch (updates then do nothing).
class StatusHandler {
public:
    virtual ~StatusHandler() = default;
    virtual void setMessage(std::string_view text) = 0;    // busy text on green, indicator stopped
    virtual void clearMessage(std::string_view text) = 0;  // idle text on grey, indicator stopped
    virtual void startProgress() = 0;
    virtual void stopProgress() = 0;
};

// Installs the handler; returns the previous one (nullptr for none).
std::shared_ptr<StatusHandler> setStatusHandler(std::shared_ptr<StatusHandler> handler);

void setMessage(std::string_view text);
void clearMessage(std::string_view text);
void startProgress();
void stopProgress();
// The text last shown by setMessage/clearMessage (empty before the first), for tests and reports.
std::string currentStatusMessage();
// Whether that text is a busy one (setMessage's) rather than an idle one (clearMessage's).
bool statusMessageBusy();

// The stop button sets the request; long loops poll `stopRequested()` and end cleanly. A computation
// clears it when it starts (`StopScope` does both).
void requestStop();
bool stopRequested();
void clearStopRequest();
// How many stop requests were made so far: work running in the background (the layout kernel) compares it
// with the count it saw when it started, so a request left over from an earlier computation stops nothing.
std::uint64_t stopRequestCount();

// While alive, what the constructing thread says on the status line is dropped: for work that runs as one
// part of a larger task (a chunk of a job) whose own progress line speaks for all its parts, so that each
// part does not say the same thing again ("Tree growing stopped." once per chunk).
class StatusLineMuted {
public:
    StatusLineMuted();
    ~StatusLineMuted();
    StatusLineMuted(const StatusLineMuted&) = delete;
    StatusLineMuted& operator=(const StatusLineMuted&) = delete;
};

// True while a StopScope is alive (the stop button only asks when something is running).
bool computationRunning();

// Long loops call this now and then: it lets the interface handle its events (the stop button among them)
// at most every 50 ms through the installed hook, and says whether a stop was requested.
bool pollStopRequest();
// The application installs its event-processing call here; returns the previous hook. A hook installed
// is called at the next poll, whenever the last call of the one before it was.
std::function<void()> setResponsivenessHook(std::function<void()> hook);

// Raised by a computation that honours the stop request.
class StopRequestedError : public NorvatekError {
public:
    StopRequestedError() : NorvatekError("Stopped by the user.") {}
};

// Shows `busy` on the status line while an action runs. An action that ends with the line still busy (a
// cancel, a refusal, an exception, or simply no closing text of its own) closes it with `ended`, so that a
// "Please wait" never stays on green after the action is over.
class BusyStatus {
public:
    BusyStatus(std::string_view busy, std::string ended);
    ~BusyStatus();
    BusyStatus(const BusyStatus&) = delete;
    BusyStatus& operator=(const BusyStatus&) = delete;

private:
    std::string m_ended;
};

// Shows `busy` on the status line while a step of another action runs (the charts drawn anew within a
// load), then puts back what the line showed before, busy or idle.
class PassingStatus {
public:
    explicit PassingStatus(std::string_view busy);
    ~PassingStatus();
    PassingStatus(const PassingStatus&) = delete;
    PassingStatus& operator=(const PassingStatus&) = delete;

private:
    std::string m_before;
    bool m_beforeBusy;
};

// Marks a long computation: clears any stale stop request and starts the progress indicator; stops the
// indicator when it ends.
class StopScope {
public:
    StopScope();
    ~StopScope();
    StopScope(const StopScope&) = delete;
    StopScope& operator=(const StopScope&) = delete;
};

}  // namespace norvatek::platform
