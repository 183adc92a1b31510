/*
 * Routes each alert through up to three stages: a capture on the calling thread stores it,
 * otherwise a holder on that thread keeps it if it is a notice, otherwise it goes to the
 * process-wide handler or the log. The guard objects form per-thread stacks through their previous
 * pointers, so they must end in reverse order on the thread that made them. Handler, scope depth
 * and remembered answers are shared by all threads under one mutex.
 */
#include "platform/Alert.h"
#include "platform/AlertCapture.h"

#include "platform/Log.h"

#include <map>
#include <mutex>
#include <tuple>

namespace norvatek::platform {
namespace {

// The mutex stays locked while the handler runs, so other threads wait for the answer. It is
// recursive so that a handler may itself raise an alert on the same thread.
struct AlertState {
    std::recursive_mutex mutex;
    AlertHandler handler;
    int scopeDepth = 0;
    std::map<std::tuple<std::string, std::string, std::vector<std::string>>, int> shownInScope;
};

thread_local AlertCapture* t_capture = nullptr;
thread_local NoticesHeldBack* t_heldBack = nullptr;

AlertState& state() {
    static AlertState s;
    return s;
}

std::string joined(const std::vector<std::string>& buttons) {
    std::string out;
    for (const auto& b : buttons) {
        if (!out.empty()) out += ", ";
        out += b;
    }
    return out;
}

}  // namespace

int alert(std::string title, std::string informativeText, std::vector<std::string> buttons) {
    if (t_capture) {
        t_capture->m_alerts.push_back({std::move(title), std::move(informativeText), std::move(buttons)});
        return 0;
    }
    if (t_heldBack) {
        // An empty button list counts as a notice too, and answers 0.
        if (buttons.size() <= 1) {
            t_heldBack->m_notices.push_back(
                {std::move(title), std::move(informativeText), std::move(buttons)});
            return 0;
        }
        // Every notice held so far comes before the question: the outermost holder's first.
        std::vector<NoticesHeldBack*> holders;
        for (NoticesHeldBack* h = t_heldBack; h; h = h->m_previous) holders.push_back(h);
        NoticesHeldBack* const innermost = t_heldBack;
        // With the pointer cleared, the alerts raised by show() go on to the handler instead of
        // back into a holder.
        t_heldBack = nullptr;
        for (auto it = holders.rbegin(); it != holders.rend(); ++it) (*it)->show();
        t_heldBack = innermost;
    }
    auto& s = state();
    std::lock_guard lock(s.mutex);
    AlertRequest request{std::move(title), std::move(informativeText), std::move(buttons)};
    auto key = std::make_tuple(request.title, request.informativeText, request.buttons);
    if (s.scopeDepth > 0) {
        if (auto it = s.shownInScope.find(key); it != s.shownInScope.end()) {
            logInfo("alert repeated in the same action (not shown again): {}: {}", request.title,
                    request.informativeText);
            return it->second;
        }
    }
    int answer = 0;
    if (s.handler) {
        answer = s.handler(request);
    } else {
        logWarning("alert: {}: {} [{}]", request.title, request.informativeText, joined(request.buttons));
    }
    // Clamped before it is remembered, so a repeat gets the same valid index: with two buttons, -1
    // or 5 becomes 0.
    if (request.buttons.empty() || answer < 0 || answer >= static_cast<int>(request.buttons.size())) answer = 0;
    if (s.scopeDepth > 0) s.shownInScope.emplace(std::move(key), answer);
    return answer;
}

AlertHandler setAlertHandler(AlertHandler handler) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // After the swap the parameter holds the old handler, which is what gets returned.
    std::swap(s.handler, handler);
    return handler;
}

UserActionScope::UserActionScope() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    ++s.scopeDepth;
}

UserActionScope::~UserActionScope() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (--s.scopeDepth == 0) s.shownInScope.clear();
}

AlertCapture::AlertCapture() : m_previous(t_capture) { t_capture = this; }

AlertCapture::~AlertCapture() { t_capture = m_previous; }

// Goes through alert again, so a capture still active on this thread would collect these alerts
// anew.
void AlertCapture::replay(const std::vector<AlertRequest>& alerts) {
    for (const auto& a : alerts) alert(a.title, a.informativeText, a.buttons);
}

NoticesHeldBack::NoticesHeldBack() : m_previous(t_heldBack) {
    t_heldBack = this;
}

NoticesHeldBack::~NoticesHeldBack() {
    // Past this holder: shown, or held on by an outer one.
    t_heldBack = m_previous;
    show();
}

void NoticesHeldBack::show() {
    // The list is emptied before anything is shown, so notices shown ahead of a question do not
    // appear again when the holder ends.
    const std::vector<AlertRequest> notices = std::move(m_notices);
    m_notices.clear();
    for (const auto& notice : notices) alert(notice.title, notice.informativeText, notice.buttons);
}

RecordingAlerts::RecordingAlerts() {
    // The handler keeps a pointer to this object, so the destructor must put the previous one
    // back.
    m_previous = setAlertHandler([this](const AlertRequest& request) {
        m_alerts.push_back(request);
        if (!m_script.empty()) {
            int answer = m_script.front();
            m_script.pop_front();
            return answer;
        }
        return m_defaultAnswer;
    });
}

RecordingAlerts::~RecordingAlerts() { setAlertHandler(std::move(m_previous)); }

bool RecordingAlerts::contains(const std::string& title, const std::string& informativeText) const {
    for (const auto& a : m_alerts)
        if (a.title == title && (informativeText.empty() || a.informativeText == informativeText)) return true;
    return false;
}

}  // namespace norvatek::platform
