#pragma once

#include <functional>

namespace norvatek {

// Creates the application, installs the platform handlers (alerts, status line, responsiveness), shows
// the main window, finishes launching and runs the event loop; returns its exit code.
int runApplication(int argc, char** argv);

// Names the application "Norvatek" and makes its own data folder (the desktop's per-application data
// folder, e.g. ~/.local/share/Norvatek) the application-support folder. Called by runApplication.
void configureApplication();

// Whether the application-support folder exists or can be made; when not, one alert names it and the
// application quits before opening its windows.
bool applicationSupportFolderUsable();

// Runs one delivery of an event (a button's action, a menu command): an exception that its own code let
// through is shown in an alert ("Norvatek Error") instead of ending the program, and a stop request ends
// the action quietly. Answers what the delivery answered, or false after an exception. The application
// delivers every event through it.
bool runGuardedAction(const std::function<bool()>& deliver);

// Installs the dialog-based alert handler, the event hook of long computations and the runner of work
// that the interface does not wait on. Called by runApplication; the window tests call it too.
void installPlatformHandlers();

}  // namespace norvatek
