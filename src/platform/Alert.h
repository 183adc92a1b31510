#pragma once
// Modal alerts. Every subsystem reports errors and asks questions through `alert`; the application
// installs a handler that shows a dialog, tests install a `RecordingAlerts` guard.

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace norvatek::platform {

struct AlertRequest {
    std::string title;
    std::string informativeText;
    std::vector<std::string> buttons;

    bool operator==(const AlertRequest&) const = default;
};

// Returns the index of the chosen button.
using AlertHandler = std::function<int(const AlertRequest&)>;

// Shows an alert and returns the index of the chosen button (0 when the list is empty). Without an
// installed handler the alert is logged and the first button is taken. Inside a `UserActionScope` an alert
// identical to one already shown in that scope is only logged and answers as the first one did.
int alert(std::string title, std::string informativeText, std::vector<std::string> buttons = {"Ok"});

// Installs a handler; returns the previous one. An empty handler restores the logging default.
AlertHandler setAlertHandler(AlertHandler handler);

// Marks one user action: identical alerts raised inside it are shown once. Scopes nest; the outermost
// one owns the memory of shown alerts.
class UserActionScope {
public:
    UserActionScope();
    ~UserActionScope();
    UserActionScope(const UserActionScope&) = delete;
    UserActionScope& operator=(const UserActionScope&) = delete;
};

// Installs a handler that records every alert shown; restores the previous handler when destroyed.
// Answers come from `scriptAnswer` in order, then `defaultAnswer` (0, the first button).
class RecordingAlerts {
public:
    RecordingAlerts();
    ~RecordingAlerts();
    RecordingAlerts(const RecordingAlerts&) = delete;
    RecordingAlerts& operator=(const RecordingAlerts&) = delete;

    void scriptAnswer(int buttonIndex) { m_script.push_back(buttonIndex); }
    void setDefaultAnswer(int buttonIndex) { m_defaultAnswer = buttonIndex; }

    const std::vector<AlertRequest>& alerts() const { return m_alerts; }
    std::size_t count() const { return m_alerts.size(); }
    bool empty() const { return m_alerts.empty(); }
    const AlertRequest& last() const { return m_alerts.back(); }
    // True when some recorded alert has this title (and, if given, this informative text).
    bool contains(const std::string& title, const std::string& informativeText = {}) const;
    void clear() { m_alerts.clear(); }

private:
    std::vector<AlertRequest> m_alerts;
    std::deque<int> m_script;
    int m_defaultAnswer = 0;
    AlertHandler m_previous;
};

}  // namespace norvatek::platform
