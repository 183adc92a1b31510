#include "app/shell/StatusBarHandler.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QStyle>
#include <QThread>

#include <algorithm>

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

// A text wider than the line is set smaller, down to a least readable size, and shown from its start (the
// line showed the end of a long text, cut at its start); the whole text is in the line's tip.
void fitToLine(QLineEdit* field, const QString& message) {
    constexpr qreal kLeastPoints = 7.0;
    QFont font = QApplication::font(field);
    const qreal room = field->contentsRect().width() - field->textMargins().left() - field->textMargins().right() -
                       2.0 * field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field) - 4.0;
    // The room is known once the line is on screen.
    if (field->isVisible() && font.pointSizeF() > 0)
        while (font.pointSizeF() > kLeastPoints && QFontMetricsF(font).horizontalAdvance(message) > room)
            font.setPointSizeF(std::max(kLeastPoints, font.pointSizeF() - 0.5));
    if (field->font() != font) field->setFont(font);
    field->setCursorPosition(0);
    field->setToolTip(message);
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
        fitToLine(field, message);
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
