/*
 * Spreads a range of indices over the calling thread and its helpers, which draw from one shared
 * counter. The in-order variant builds on the plain one. It gives each index its own cell for
 * alerts and for an exception, so threads need no lock there, and reads the cells back in index
 * order after the join.
 */
#include "platform/ParallelFor.h"

#include "platform/AlertCapture.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace norvatek::platform {

void parallelFor(long begin, long end, long slots, const std::function<void(long)>& body) {
    if (end <= begin) return;
    const long count = end - begin;
    // Slots below 1 count as 1, and no thread goes without an index: 8 slots for 3 indices give 3
    // threads, 2 of them helpers.
    const long threads = std::min(std::max(slots, 1L), count);
    if (threads == 1) {
        for (long i = begin; i < end; ++i) body(i);
        return;
    }
    std::atomic<long> next{begin};
    std::atomic<bool> failed{false};
    std::exception_ptr firstError;
    std::mutex errorLock;
    auto work = [&] {
        for (long i = next++; i < end && !failed; i = next++) {
            try {
                body(i);
            } catch (...) {
                std::lock_guard lock(errorLock);
                if (!firstError) firstError = std::current_exception();
                failed = true;
            }
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<std::size_t>(threads - 1));
    for (long t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    for (auto& helper : helpers) helper.join();
    if (firstError) std::rethrow_exception(firstError);
}

void parallelForInOrder(long begin, long end, long slots, const std::function<void(long)>& body) {
    if (end <= begin) return;
    const auto count = static_cast<std::size_t>(end - begin);
    std::vector<std::vector<AlertRequest>> alerts(count);
    std::vector<std::exception_ptr> errors(count);
    parallelFor(begin, end, slots, [&](long i) {
        const auto k = static_cast<std::size_t>(i - begin);
        AlertCapture capture;
        // Caught here so that parallelFor sees no failure and skips no later index; alerts raised
        // before the throw are still taken.
        try {
            body(i);
        } catch (...) {
            errors[k] = std::current_exception();
        }
        alerts[k] = capture.take();
    });
    for (std::size_t k = 0; k < count; ++k) {
        AlertCapture::replay(alerts[k]);
        if (errors[k]) std::rethrow_exception(errors[k]);
    }
}

}  // namespace norvatek::platform
