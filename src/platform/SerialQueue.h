#pragma once
// A serial work queue on a thread of its own, with repeating timers that deliver on it, and the hand-off
// of work to the interface thread. The layout kernel steps its physics here.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace norvatek::platform {

class RepeatingTimer;

// Runs submitted work one item at a time, in submission order, on one worker thread. Timer ticks that
// fall due are run between work items.
class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    // Drops work not yet started, waits for the running item and joins the worker.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return m_label; }

    void async(std::function<void()> work);
    // Runs `work` on the queue and waits for it; on the queue's own thread it runs at once.
    void sync(const std::function<void()>& work);
    // True on the queue's worker thread.
    bool isCurrent() const;
    // True once destruction has begun: work not yet started is dropped, and a long item may end early.
    bool isStopping() const;

private:
    friend class RepeatingTimer;
    struct TimerState;
    using Clock = std::chrono::steady_clock;

    void run();
    // The earliest due tick of an active timer, or nullptr; called with the mutex held.
    TimerState* nextTimer();

    std::string m_label;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_work;
    std::vector<std::shared_ptr<TimerState>> m_timers;
    bool m_stopping = false;
    std::thread m_worker;
};

// A timer whose handler runs on a serial queue: first tick `start` after creation, then every `interval`.
// Ticks may come up to `leeway` late; ticks missed while the queue was busy or the timer suspended are
// delivered once, not caught up. It is created suspended.
class RepeatingTimer {
public:
    RepeatingTimer(SerialQueue& queue, std::chrono::nanoseconds start, std::chrono::nanoseconds interval,
                   std::chrono::nanoseconds leeway);
    // Cancels the timer; the queue must still exist.
    ~RepeatingTimer();
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;

    void setHandler(std::function<void()> handler);
    // Both are idempotent: a suspended timer is resumed by one `resume`, whatever came before.
    void resume();
    void suspend();
    // No tick is delivered after this returns, except one already running on the queue.
    void cancel();

    bool isSuspended() const;
    bool isCancelled() const;
    std::chrono::nanoseconds interval() const;
    std::chrono::nanoseconds leeway() const;

private:
    SerialQueue& m_queue;
    std::shared_ptr<SerialQueue::TimerState> m_state;
};

// Work for the interface thread. The application installs a dispatcher that posts it to its event loop;
// without one the work runs at once on the calling thread (programs and tests without an event loop).
using MainDispatcher = std::function<void(std::function<void()>)>;
MainDispatcher setMainDispatcher(MainDispatcher dispatcher);
void dispatchToMain(std::function<void()> work);

}  // namespace norvatek::platform
