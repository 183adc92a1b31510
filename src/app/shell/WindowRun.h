#pragma once
// One run at a time. Every window that runs models takes part: while one of them runs, the controls that
// start or set up a run, in every window that takes part, are held disabled (SubviewsHeldDisabled), and a
// press that reaches a run all the same starts nothing: a click delivered inside the run by a nested event
// loop (a question the run asks, the run's poll of the stop button). The main window's Stop is outside
// these windows and stays enabled; a read-only output view stays as it is, to be read and scrolled. The
// controls come back as the run ends, however it ends: completed, failed, stopped, cancelled or by an
// exception.

#include <functional>
#include <memory>

class QWidget;

namespace norvatek {

class SubviewsHeldDisabled;

// From now on the window's controls are held during every run (it leaves when it is deleted).
void takePartInRuns(QWidget* window);

class WindowRun {
public:
    WindowRun();
    ~WindowRun();
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;

    // False when a run was going already: this one must not start.
    bool started() const { return m_started; }

private:
    bool m_started = false;
    std::unique_ptr<SubviewsHeldDisabled> m_held;
};

// Runs `run` as a run of a window, unless a run is going already; whether it ran.
bool runOneAtATime(const std::function<void()>& run);

// Whether a window's run is going.
bool windowRunGoing();

}  // namespace norvatek
