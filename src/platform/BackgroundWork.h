#pragma once
// Long work of a user's action that the interface should not wait on: the application installs a runner
// that does the work on a helper thread while the interface thread goes on painting and hears the stop
// button (other input waits until the work is done), and returns when the work is done, as if it had run
// in place. Alerts the work raises are shown when it is done, in the order raised, each answered by its
// first button while the work runs; an exception it throws is thrown again to the caller. Without a
// runner (tests, console programs) the work runs in place.
//
// The work must touch no window and nothing the interface thread changes while it runs.

#include <functional>

namespace norvatek::platform {

using BackgroundRunner = std::function<void(const std::function<void()>& work)>;

void runOffInterfaceThread(const std::function<void()>& work);
// Installs the runner; returns the one before. An empty runner runs work in place.
BackgroundRunner setBackgroundRunner(BackgroundRunner runner);

}  // namespace norvatek::platform
