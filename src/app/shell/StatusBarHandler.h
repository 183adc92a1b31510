#pragma once
// Shows the platform status line in the main window's status field and progress indicator.

#include "platform/StatusLine.h"

#include <QPointer>

class QLineEdit;
class QProgressBar;

namespace norvatek {

class StatusBarHandler : public platform::StatusHandler {
public:
    StatusBarHandler(QLineEdit* field, QProgressBar* indicator);

    void setMessage(std::string_view text) override;    // green background
    void clearMessage(std::string_view text) override;  // grey background
    void startProgress() override;
    void stopProgress() override;

private:
    void show(std::string_view text, const char* colour);
    QPointer<QLineEdit> m_field;
    QPointer<QProgressBar> m_indicator;
};

}  // namespace norvatek
