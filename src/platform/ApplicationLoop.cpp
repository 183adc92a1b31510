/*
 * Counts every stop request and passes it to a replaceable handler, whose slot the mutex guards.
 */
#include "platform/ApplicationLoop.h"

#include <atomic>
#include <mutex>

namespace norvatek::platform {
namespace {

std::mutex g_mutex;
std::function<void()> g_handler;
std::atomic<std::uint64_t> g_requests{0};

}  // namespace

void stopApplication() {
    g_requests.fetch_add(1);
    // The handler is copied under the lock and called after its release, so a handler that
    // installs another one does not deadlock.
    std::function<void()> handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_handler;
    }
    if (handler) handler();
}

std::uint64_t applicationStopRequests() { return g_requests.load(); }

std::function<void()> setApplicationStopHandler(std::function<void()> handler) {
    std::lock_guard lock(g_mutex);
    std::swap(g_handler, handler);
    return handler;
}

}  // namespace norvatek::platform
