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

}  // namespace norvatek::platform
