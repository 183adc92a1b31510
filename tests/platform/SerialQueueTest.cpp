/*
 * Exercises the serial queue, its repeating timer, the main dispatcher and the precondition
 * reports through what their callers can observe. Queue and timer work runs off the test thread,
 * so the tests count in atomics, poll with a two-second limit, and use an empty or short sync to
 * wait for work queued earlier. The dispatcher and the log sink are process-wide settings, which
 * the tests that replace them put back before returning.
 */
#include "platform/Log.h"
#include "platform/Precondition.h"
#include "platform/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace norvatek::platform;
using namespace std::chrono_literals;

namespace {

// Waits up to two seconds for `done`; the queue's thread does the work.
template <typename F>
bool eventually(F done) {
    // The steady clock keeps the limit at two seconds even if the system time is changed
    // meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

}  // namespace

TEST(SerialQueue, RunsWorkInOrderOneAtATimeAndSyncWaits) {
    SerialQueue queue("test");
    std::vector<int> order;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    for (int i = 0; i < 100; ++i)
        queue.async([&, i] {
            // fetch_add returns the count before adding, so anything but 0 means another item was
            // still inside.
            if (inside.fetch_add(1) != 0) overlapped = true;
            order.push_back(i);
            inside.fetch_sub(1);
        });
    bool ranOnQueue = false;
    // Queued behind the 100 items, this returns only after they have run, which is why the plain
    // vector can then be read here without a lock.
    queue.sync([&] { ranOnQueue = queue.isCurrent(); });
    EXPECT_TRUE(ranOnQueue);
    EXPECT_FALSE(queue.isCurrent());
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_FALSE(overlapped);

    // sync from the queue's own thread runs at once instead of waiting on itself
    int nested = 0;
    queue.sync([&] { queue.sync([&] { nested = 1; }); });
    EXPECT_EQ(nested, 1);
}

TEST(SerialQueue, DestructionWaitsForTheRunningItemAndDropsTheRest) {
    std::atomic<int> finished{0};
    {
        SerialQueue queue("test");
        std::atomic<bool> started{false};
        // The running item holds on until destruction has begun, however late the test thread gets there,
        // so the items behind it are always still queued when the destructor drops them.
        queue.async([&] {
            // The last use of this flag: it is declared after the queue and so is destroyed before
            // the queue's destructor waits for this item.
            started = true;
            while (!queue.isStopping()) std::this_thread::sleep_for(1ms);
            ++finished;
        });
        for (int i = 0; i < 5; ++i) queue.async([&] { finished += 100; });
        ASSERT_TRUE(eventually([&] { return started.load(); }));
    }
    // The running item adds 1 and each dropped one would add 100, so a single stray item would
    // give 101.
    EXPECT_EQ(finished.load(), 1);
}

TEST(RepeatingTimer, TicksOnlyWhileResumedAndNeverAlongsideOtherWork) {
    SerialQueue queue("timer");
    RepeatingTimer timer(queue, 2ms, 2ms, 1ms);
    std::atomic<int> ticks{0};
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    timer.setHandler([&] {
        if (inside.fetch_add(1) != 0) overlapped = true;
        ++ticks;
        inside.fetch_sub(1);
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ticks.load(), 0) << "a new timer is suspended";
    EXPECT_TRUE(timer.isSuspended());

    timer.resume();
    timer.resume();  // resuming twice needs one suspend
    // These items share the counter with the tick handler, so a tick running alongside one of them
    // would set the flag.
    for (int i = 0; i < 50; ++i)
        queue.async([&] {
            if (inside.fetch_add(1) != 0) overlapped = true;
            std::this_thread::sleep_for(100us);
            inside.fetch_sub(1);
        });
    ASSERT_TRUE(eventually([&] { return ticks.load() >= 5; }));

    timer.suspend();
    queue.sync([] {});  // a tick under way has ended
    const int afterSuspend = ticks.load();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ticks.load(), afterSuspend);

    timer.resume();
    ASSERT_TRUE(eventually([&] { return ticks.load() > afterSuspend; }));
    timer.cancel();
    queue.sync([] {});
    const int afterCancel = ticks.load();
    timer.resume();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ticks.load(), afterCancel);
    EXPECT_TRUE(timer.isCancelled());
    EXPECT_FALSE(overlapped);
}

TEST(MainDispatcher, RunsInlineUntilTheApplicationInstallsOne) {
    int ran = 0;
    dispatchToMain([&] { ++ran; });
    EXPECT_EQ(ran, 1);

    std::vector<std::function<void()>> posted;
    // This dispatcher only stores the work, so the count stays 1 until the stored call adds 10 and
    // makes it 11.
    auto previous = setMainDispatcher([&](std::function<void()> work) { posted.push_back(std::move(work)); });
    dispatchToMain([&] { ran += 10; });
    EXPECT_EQ(ran, 1);
    ASSERT_EQ(posted.size(), 1u);
    posted.front()();
    EXPECT_EQ(ran, 11);
    // The installed dispatcher refers to a local vector and must not outlive it.
    setMainDispatcher(previous);
}

TEST(Precondition, ReportsTheConditionAndTellsTheCallerToDoNothing) {
    {
        RecordingPreconditions recorded;
        EXPECT_TRUE(require(true, "name != nil"));
        EXPECT_FALSE(require(false, "name != nil"));
        EXPECT_EQ(recorded.reports(),
                  std::vector<std::string>{"Invalid parameter not satisfying: name != nil"});
    }
    std::vector<std::string> logged;
    auto previous = setLogSink([&](LogLevel, std::string_view line) { logged.emplace_back(line); });
    require(false, "delta <= 1.0");
    // Put back before the check, as the sink writes into a local vector.
    setLogSink(previous);
    EXPECT_EQ(logged, std::vector<std::string>{"Invalid parameter not satisfying: delta <= 1.0"});
}
