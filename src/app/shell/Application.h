#pragma once

namespace norvatek {

// Creates the application, installs the platform handlers (alerts, status line, responsiveness), shows
// the main window and runs the event loop; returns its exit code.
int runApplication(int argc, char** argv);

// Installs the dialog-based alert handler and the event hook of long computations. Called by
// runApplication; the window tests call it too.
void installPlatformHandlers();

}  // namespace norvatek
