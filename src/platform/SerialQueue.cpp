/*
 * Runs queued work and timer ticks on one worker thread, all coordinated by the queue's mutex and
 * one condition variable. Callers change the work list or a timer's state under the mutex and wake
 * the worker, which then decides afresh what to do. Work and handlers run with the mutex released,
 * so they may use the queue and its timers themselves. The end of the file passes work to a
 * replaceable main dispatcher, or runs it in place when none is set.
 */
#include "platform/SerialQueue.h"

#include <algorithm>

namespace norvatek::platform {

struct SerialQueue::TimerState {
    std::function<void()> handler;
    Clock::time_point due;
    Clock::duration interval;
    Clock::duration leeway;
    bool suspended = true;
    bool cancelled = false;
};

// The worker starts inside the constructor; m_worker is declared last so that the mutex, lists and
// flag it uses already exist.
SerialQueue::SerialQueue(std::string label) : m_label(std::move(label)), m_worker([this] { run(); }) {}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_work.clear();
    }
    // Joined without the mutex, which the worker needs in order to see m_stopping and leave its
    // loop.
    m_wake.notify_all();
    if (m_worker.joinable()) m_worker.join();
}

void SerialQueue::async(std::function<void()> work) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) return;
        m_work.push_back(std::move(work));
    }
    m_wake.notify_all();
}

void SerialQueue::sync(const std::function<void()>& work) {
    // Waiting here on the queue's own thread would block the very thread that has to run the work.
    if (isCurrent()) {
        work();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    async([&] {
        work();
        // Notifying under doneMutex keeps the waiter from returning, and destroying these locals,
        // before notify_all has finished.
        std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_all();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}

bool SerialQueue::isStopping() const {
    std::lock_guard lock(m_mutex);
    return m_stopping;
}

bool SerialQueue::isCurrent() const {
    return std::this_thread::get_id() == m_worker.get_id();
}

// Suspended timers and those without a handler are passed over; of two due at the same time, the
// one created first wins.
SerialQueue::TimerState* SerialQueue::nextTimer() {
    TimerState* best = nullptr;
    for (const auto& t : m_timers)
        if (!t->suspended && !t->cancelled && t->handler && (!best || t->due < best->due)) best = t.get();
    return best;
}

void SerialQueue::run() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        // Work goes before timers: ticks are considered only when the list is empty, so a long
        // backlog delays them.
        if (!m_work.empty()) {
            auto work = std::move(m_work.front());
            m_work.pop_front();
            lock.unlock();
            work();
            // Destroys the captured objects while the mutex is free, since their destructors may
            // call back into the queue.
            work = nullptr;
            lock.lock();
            continue;
        }
        TimerState* timer = nextTimer();
        if (!timer) {
            m_wake.wait(lock);
            continue;
        }
        const auto now = Clock::now();
        if (timer->due > now) {
            // Any wake-up leads back to the top, as new work, a stop or an earlier timer may have
            // arrived meanwhile.
            m_wake.wait_until(lock, timer->due);
            continue;
        }
        // Missed ticks are not caught up: the next one is the first interval boundary after now.
        const auto behind = (now - timer->due) / timer->interval;
        // With due at 100 ms, an interval of 10 ms and now at 134 ms, behind is 3 and the next
        // tick falls at 140 ms. Done before the handler runs, because the handler may cancel the
        // timer and timer must not be used after unlocking.
        timer->due += (behind + 1) * timer->interval;
        auto handler = timer->handler;
        lock.unlock();
        handler();
        handler = nullptr;
        lock.lock();
    }
}

RepeatingTimer::RepeatingTimer(SerialQueue& queue, std::chrono::nanoseconds start,
                               std::chrono::nanoseconds interval, std::chrono::nanoseconds leeway)
    : m_queue(queue), m_state(std::make_shared<SerialQueue::TimerState>()) {
    m_state->due = SerialQueue::Clock::now() + start;
    // At least 1 ns, because run() divides by the interval.
    m_state->interval = std::max<SerialQueue::Clock::duration>(interval, std::chrono::nanoseconds(1));
    m_state->leeway = leeway;
    std::lock_guard lock(m_queue.m_mutex);
    m_queue.m_timers.push_back(m_state);
}

RepeatingTimer::~RepeatingTimer() {
    cancel();
}

void RepeatingTimer::setHandler(std::function<void()> handler) {
    {
        std::lock_guard lock(m_queue.m_mutex);
        m_state->handler = std::move(handler);
    }
    m_queue.m_wake.notify_all();
}

void RepeatingTimer::resume() {
    {
        std::lock_guard lock(m_queue.m_mutex);
        // The due time stood still during suspension, so if it has passed, a tick comes at once.
        m_state->suspended = false;
    }
    m_queue.m_wake.notify_all();
}

void RepeatingTimer::suspend() {
    std::lock_guard lock(m_queue.m_mutex);
    m_state->suspended = true;
}

void RepeatingTimer::cancel() {
    std::lock_guard lock(m_queue.m_mutex);
    m_state->cancelled = true;
    // The queue forgets the timer, so a later resume has no effect; m_state keeps the flags
    // readable.
    std::erase(m_queue.m_timers, m_state);
}

bool RepeatingTimer::isSuspended() const {
    std::lock_guard lock(m_queue.m_mutex);
    return m_state->suspended;
}

bool RepeatingTimer::isCancelled() const {
    std::lock_guard lock(m_queue.m_mutex);
    return m_state->cancelled;
}

std::chrono::nanoseconds RepeatingTimer::interval() const {
    // Set only in the constructor, hence read without the lock.
    return m_state->interval;
}
std::chrono::nanoseconds RepeatingTimer::leeway() const {
    return m_state->leeway;
}

namespace {
std::mutex g_dispatchMutex;
MainDispatcher g_dispatcher;
}  // namespace

MainDispatcher setMainDispatcher(MainDispatcher dispatcher) {
    std::lock_guard lock(g_dispatchMutex);
    std::swap(g_dispatcher, dispatcher);
    return dispatcher;
}

void dispatchToMain(std::function<void()> work) {
    MainDispatcher dispatcher;
    {
        std::lock_guard lock(g_dispatchMutex);
        // Copied so that the call happens unlocked and the work may dispatch again.
        dispatcher = g_dispatcher;
    }
    if (dispatcher)
        dispatcher(std::move(work));
    else
        work();
}

}  // namespace norvatek::platform
