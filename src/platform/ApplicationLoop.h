#pragma once
// The application's event loop as the logic sees it: an alert may offer to end the program ("Exit"), and
// the program then leaves its event loop once control returns to it. The application installs the
// handler that does so; without one (tests, console programs) a request only counts.

#include <cstdint>
#include <functional>

namespace norvatek::platform {

// Asks the application to leave its event loop when the running action has returned.
void stopApplication();
// How many requests were made so far.
std::uint64_t applicationStopRequests();
// Installs the handler; returns the previous one.
std::function<void()> setApplicationStopHandler(std::function<void()> handler);

}  // namespace norvatek::platform
