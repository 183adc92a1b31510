#include "app/shell/StatusBarHandler.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QThread>

namespace norvatek {
namespace {

// Interface objects are touched on the interface thread only; other threads queue the update.
template <typename F>
void onInterfaceThread(QObject* target, F&& update) {
    if (!target) return;
    if (QThread::currentThread() == target->thread())
        update();
    else
        QMetaObject::invokeMethod(target, std::forward<F>(update), Qt::QueuedConnection);
}

}  // namespace

StatusBarHandler::StatusBarHandler(QLineEdit* field, QProgressBar* indicator)
    : m_field(field), m_indicator(indicator) {}

void StatusBarHandler::show(std::string_view text, const char* colour) {
    const QString message = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QPointer<QLineEdit> field = m_field;
    onInterfaceThread(field, [field, message, colour] {
        if (!field) return;
        field->setStyleSheet(
            QStringLiteral("QLineEdit { background-color: %1; }").arg(QLatin1String(colour)));
        field->setText(message);
    });
    stopProgress();
}

void StatusBarHandler::setMessage(std::string_view text) {
    show(text, "rgb(0, 255, 0)");
}
void StatusBarHandler::clearMessage(std::string_view text) {
    show(text, "rgb(128, 128, 128)");
}

void StatusBarHandler::startProgress() {
    QPointer<QProgressBar> indicator = m_indicator;
    onInterfaceThread(indicator, [indicator] {
        if (indicator) indicator->setRange(0, 0);  // busy animation
    });
}

void StatusBarHandler::stopProgress() {
    QPointer<QProgressBar> indicator = m_indicator;
    onInterfaceThread(indicator, [indicator] {
        if (indicator) {
            indicator->setRange(0, 1);
            indicator->setValue(0);
        }
    });
}

}  // namespace norvatek
