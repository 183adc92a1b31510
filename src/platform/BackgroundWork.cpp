/*
 * Hands work to an installed runner, or calls it directly when there is none.
 */
#include "platform/BackgroundWork.h"

#include <mutex>
#include <utility>

namespace norvatek::platform {
namespace {

std::mutex g_backgroundMutex;
BackgroundRunner g_backgroundRunner;

}  // namespace

void runOffInterfaceThread(const std::function<void()>& work) {
    // The runner is called as a copy with the mutex released, so the work may call either function
    // here without deadlocking.
    BackgroundRunner runner;
    {
        std::lock_guard lock(g_backgroundMutex);
        runner = g_backgroundRunner;
    }
    if (runner)
        runner(work);
    else
        work();
}

BackgroundRunner setBackgroundRunner(BackgroundRunner runner) {
    std::lock_guard lock(g_backgroundMutex);
    return std::exchange(g_backgroundRunner, std::move(runner));
}

}  // namespace norvatek::platform
