#pragma once
// What the user sees as an alert comes: the text a view shows at the moment each alert of a title is shown
// (an alert that points to the output must find the output in view).

#include "platform/Alert.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace norvatek::testing {

class ShownAtAlert {
public:
    ShownAtAlert(std::string title, std::function<std::string()> shown)
        : m_title(std::move(title)),
          m_shown(std::move(shown)),
          m_previous(std::make_unique<platform::AlertHandler>()) {
        *m_previous = platform::setAlertHandler([this](const platform::AlertRequest& request) {
            if (request.title == m_title) m_seen.push_back(m_shown());
            return *m_previous ? (*m_previous)(request) : 0;
        });
    }
    ~ShownAtAlert() { platform::setAlertHandler(*m_previous); }
    ShownAtAlert(const ShownAtAlert&) = delete;
    ShownAtAlert& operator=(const ShownAtAlert&) = delete;

    // What the view showed at each alert of the title, in order.
    const std::vector<std::string>& seen() const { return m_seen; }

private:
    std::string m_title;
    std::function<std::string()> m_shown;
    std::unique_ptr<platform::AlertHandler> m_previous;
    std::vector<std::string> m_seen;
};

}  // namespace norvatek::testing
