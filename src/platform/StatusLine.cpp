/*
 * Holds the status text, its busy flag, the handler and the poll hook under one mutex, with the
 * stop request and the running count in atomics. Text updates are recorded under the lock and
 * passed to the handler after its release. Scope objects pair each change with its undoing, so an
 * early exit also restores the line or ends the progress indicator.
 */
#include "platform/StatusLine.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace norvatek::platform {
namespace {

std::mutex g_statusMutex;
std::shared_ptr<StatusHandler> g_statusHandler;
std::string g_current;
bool g_busy = false;
std::atomic<bool> g_stop{false};
std::atomic<std::uint64_t> g_stopCount{0};
std::atomic<int> g_running{0};
std::function<void()> g_hook;
std::chrono::steady_clock::time_point g_lastPoll;
// How many StatusLineMuted scopes are alive on this thread.
thread_local int t_muted = 0;

// Hands out a shared copy, so the handler outlives a replacement made during a call. Callers use
// it without the lock: the mutex is not recursive, and a handler that asks for
// currentStatusMessage would deadlock.
std::shared_ptr<StatusHandler> handler() {
    std::lock_guard lock(g_statusMutex);
    return g_statusHandler;
}

}  // namespace

std::shared_ptr<StatusHandler> setStatusHandler(std::shared_ptr<StatusHandler> h) {
    std::lock_guard lock(g_statusMutex);
    std::swap(g_statusHandler, h);
    return h;
}

void setMessage(std::string_view text) {
    if (t_muted > 0) return;
    {
        std::lock_guard lock(g_statusMutex);
        g_current = text;
        g_busy = true;
    }
    if (auto h = handler()) h->setMessage(text);
}

void clearMessage(std::string_view text) {
    if (t_muted > 0) return;
    {
        std::lock_guard lock(g_statusMutex);
        g_current = text;
        g_busy = false;
    }
    if (auto h = handler()) h->clearMessage(text);
}

void startProgress() {
    if (auto h = handler()) h->startProgress();
}

void stopProgress() {
    if (auto h = handler()) h->stopProgress();
}

std::string currentStatusMessage() {
    std::lock_guard lock(g_statusMutex);
    return g_current;
}

bool statusMessageBusy() {
    std::lock_guard lock(g_statusMutex);
    return g_busy;
}

void requestStop() {
    g_stopCount.fetch_add(1);
    g_stop = true;
}
std::uint64_t stopRequestCount() { return g_stopCount.load(); }
bool stopRequested() { return g_stop.load(std::memory_order_relaxed); }
void clearStopRequest() { g_stop = false; }

bool computationRunning() { return g_running.load() > 0; }

std::function<void()> setResponsivenessHook(std::function<void()> hook) {
    std::lock_guard lock(g_statusMutex);
    std::swap(g_hook, hook);
    // A new hook is called at the next poll, however recently the one before it was.
    g_lastPoll = {};
    return hook;
}

bool pollStopRequest() {
    std::function<void()> hook;
    {
        std::lock_guard lock(g_statusMutex);
        const auto now = std::chrono::steady_clock::now();
        if (g_hook && now - g_lastPoll >= std::chrono::milliseconds(50)) {
            // Stamped before the hook runs, so a poll made from inside the hook within 50 ms does
            // not enter it again. The hook itself runs after the lock is released.
            g_lastPoll = now;
            hook = g_hook;
        }
    }
    if (hook) hook();
    return stopRequested();
}

BusyStatus::BusyStatus(std::string_view busy, std::string ended) : m_ended(std::move(ended)) {
    setMessage(busy);
}

BusyStatus::~BusyStatus() {
    // An action that already showed its own closing text has cleared the busy flag, and that text
    // stays.
    if (statusMessageBusy()) clearMessage(m_ended);
}

PassingStatus::PassingStatus(std::string_view busy)
    : m_before(currentStatusMessage()), m_beforeBusy(statusMessageBusy()) {
    setMessage(busy);
}

PassingStatus::~PassingStatus() {
    if (m_beforeBusy)
        setMessage(m_before);
    else
        clearMessage(m_before);
}

StatusLineMuted::StatusLineMuted() { ++t_muted; }

StatusLineMuted::~StatusLineMuted() { --t_muted; }

StopScope::StopScope() {
    // fetch_add returns the count before the addition: the outermost scope sees 0 and clears, a
    // nested one sees 1 or more and keeps a stop meant for the whole computation.
    if (g_running.fetch_add(1) == 0) clearStopRequest();
    startProgress();
}

StopScope::~StopScope() {
    g_running.fetch_sub(1);
    stopProgress();
}

}  // namespace norvatek::platform
