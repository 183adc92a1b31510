#pragma once
// The application's runner of long work (platform/BackgroundWork.h). The work runs on a thread of its own
// while the interface thread waits in an event loop: the windows paint, timers run, the stop button and
// the dialogs shown meanwhile (the stop question) take their clicks and keys; every other click, key,
// wheel turn and window close is held off until the work is done, so that nothing the work reads changes
// under it and no second action starts inside the first.

#include <functional>

class QWidget;

namespace norvatek {

// Runs `work` so; called on another thread, or inside work already running so, it runs in place.
void runOffThread(const std::function<void()>& work);

// True while the interface thread still waits in runOffThread for work that has already ended: a dialog
// open meanwhile (the stop question) is answered after the work it was about.
bool offThreadWorkEnded();

// Installs runOffThread as the platform's runner while it lives; the runner before comes back after.
class OffThreadWork {
public:
    OffThreadWork();
    ~OffThreadWork();
    OffThreadWork(const OffThreadWork&) = delete;
    OffThreadWork& operator=(const OffThreadWork&) = delete;

private:
    std::function<void(const std::function<void()>&)> m_previous;
};

// A control that takes its input while work runs: the stop button.
void letInputThroughWhileWorking(QWidget* control);

}  // namespace norvatek
