#include "app/shell/WindowRun.h"

#include "app/shell/DisableSubviews.h"
#include "platform/StatusLine.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace norvatek {
namespace {

std::vector<QPointer<QWidget>>& takingPart() {
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

bool g_running = false;

// What neither starts nor sets up a run: a view the user only reads (what a run writes into it stays
// readable and scrollable) and the scroll bars of a column of controls.
bool staysUsable(const QWidget* control) {
    if (const auto* text = qobject_cast<const QTextEdit*>(control)) return text->isReadOnly();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(control)) return text->isReadOnly();
    return qobject_cast<const QScrollBar*>(control) != nullptr;
}

}  // namespace

void takePartInRuns(QWidget* window) {
    auto& windows = takingPart();
    windows.erase(std::remove(windows.begin(), windows.end(), nullptr), windows.end());
    if (std::find(windows.begin(), windows.end(), window) == windows.end()) windows.emplace_back(window);
}

WindowRun::WindowRun() {
    // A computation already going (a window's run, or another module's inside whose poll this press was
    // delivered) is not joined by a second one.
    if (g_running || platform::computationRunning()) return;
    g_running = true;
    m_started = true;
    std::vector<QWidget*> windows;
    for (const auto& window : takingPart())
        if (window) windows.push_back(window);
    m_held = std::make_unique<SubviewsHeldDisabled>(
        windows, [](const QWidget* control) { return !staysUsable(control); });
}

WindowRun::~WindowRun() {
    if (!m_started) return;
    m_held.reset();
    g_running = false;
}

bool runOneAtATime(const std::function<void()>& run) {
    const WindowRun running;
    if (!running.started()) return false;
    run();
    return true;
}

bool windowRunGoing() {
    return g_running;
}

}  // namespace norvatek
