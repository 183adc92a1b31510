#pragma once
// A run pressed again while it runs, as a double click's second press, or any click waiting its turn, is
// delivered inside the run by a nested event loop: the run's first question, or its first poll of the stop
// button. At that moment the helper notes which of the watched controls are enabled, then presses the
// run's widget again through the widget.

#include "platform/Alert.h"
#include "platform/StatusLine.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek::testing {

class PressedAgain {
public:
    enum class At { FirstQuestion, FirstPoll };

    PressedAgain(At at, std::function<void()> press, std::vector<QWidget*> watched)
        : m_press(std::move(press)), m_watched(std::move(watched)) {
        if (at == At::FirstQuestion) {
            m_previousHandler = std::make_unique<platform::AlertHandler>();
            *m_previousHandler = platform::setAlertHandler([this](const platform::AlertRequest& request) {
                pressOnce();
                return (*m_previousHandler) ? (*m_previousHandler)(request) : 0;
            });
        } else {
            m_hookSet = true;
            platform::setResponsivenessHook([this] { pressOnce(); });
        }
    }
    ~PressedAgain() {
        if (m_previousHandler) platform::setAlertHandler(*m_previousHandler);
        if (m_hookSet) platform::setResponsivenessHook({});
    }
    PressedAgain(const PressedAgain&) = delete;
    PressedAgain& operator=(const PressedAgain&) = delete;

    bool pressed() const { return m_pressed; }
    // The watched controls' enabled states as the second press came (all false when none came).
    std::vector<bool> enabledWhileRunning() const {
        return m_enabled.empty() ? std::vector<bool>(m_watched.size(), false) : m_enabled;
    }
    // Their states now.
    std::vector<bool> enabledNow() const {
        std::vector<bool> states;
        for (const QWidget* control : m_watched) states.push_back(control && control->isEnabled());
        return states;
    }

private:
    void pressOnce() {
        if (m_pressed) return;
        m_pressed = true;
        m_enabled = enabledNow();
        m_press();
    }

    std::function<void()> m_press;
    std::vector<QWidget*> m_watched;
    std::vector<bool> m_enabled;
    bool m_pressed = false;
    bool m_hookSet = false;
    std::unique_ptr<platform::AlertHandler> m_previousHandler;
};

// Counts the texts of the status line that hold a word (the start or the end of a run), busy or idle.
class StatusCounted : public platform::StatusHandler {
public:
    explicit StatusCounted(std::string word) : m_word(std::move(word)) {}
    void setMessage(std::string_view text) override { count(text); }
    void clearMessage(std::string_view text) override { count(text); }
    void startProgress() override {}
    void stopProgress() override {}
    int times = 0;

private:
    void count(std::string_view text) {
        if (text.find(m_word) != std::string_view::npos) ++times;
    }
    std::string m_word;
};

}  // namespace norvatek::testing
