#pragma once
// Alerts kept for later: work on helper threads, which may not show dialogs, collects them while it runs.

#include "platform/Alert.h"

#include <string>
#include <vector>

namespace norvatek::platform {

// While alive, alerts raised on the constructing thread are kept here instead of being shown (each
// answers its first button). Work running on helper threads collects its alerts so that the thread that
// started it shows them afterwards, in a fixed order (`replay`).
class AlertCapture {
public:
    AlertCapture();
    ~AlertCapture();
    AlertCapture(const AlertCapture&) = delete;
    AlertCapture& operator=(const AlertCapture&) = delete;

    const std::vector<AlertRequest>& alerts() const { return m_alerts; }
    std::vector<AlertRequest> take() { return std::move(m_alerts); }
    // Shows the alerts through `alert` on the calling thread, in the order they were raised.
    static void replay(const std::vector<AlertRequest>& alerts);

private:
    friend int alert(std::string, std::string, std::vector<std::string>);
    std::vector<AlertRequest> m_alerts;
    AlertCapture* m_previous;
};

// While alive, the notices raised on the constructing thread (alerts with one answer, which say something
// and ask nothing) are held back and shown when it ends, in the order raised; each answers its one button
// at once. A question raised meanwhile first shows the notices held before it, so that every alert is met
// in the order raised. A run holds its notices back until its output is shown: an alert that points to the
// output ("Please see the output") then comes after the output, not over the view it has not yet filled.
class NoticesHeldBack {
public:
    NoticesHeldBack();
    ~NoticesHeldBack();
    NoticesHeldBack(const NoticesHeldBack&) = delete;
    NoticesHeldBack& operator=(const NoticesHeldBack&) = delete;

private:
    friend int alert(std::string, std::string, std::vector<std::string>);
    // Shows the notices held so far, in order.
    void show();
    std::vector<AlertRequest> m_notices;
    NoticesHeldBack* m_previous;
};

}  // namespace norvatek::platform
