#include "app/shell/ElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

namespace norvatek {
namespace {

// The least room the label asks for, and the most it asks for by preference, in letters.
constexpr int kLeastLetters = 4;
constexpr int kPreferredLetters = 24;

}  // namespace

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void ElidedLabel::setFullText(const QString& text) {
    if (text == m_fullText && !text.isEmpty()) return;
    m_fullText = text;
    setToolTip(text);
    elide();
    updateGeometry();
}

QSize ElidedLabel::hintFor(int letters) const {
    // From the whole name, never from the part shown, so that showing another part asks nothing new.
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = contentsMargins();
    const int width = std::min(metrics.horizontalAdvance(m_fullText), metrics.averageCharWidth() * letters);
    return {width + margins.left() + margins.right() + 2 * margin(),
            metrics.height() + margins.top() + margins.bottom() + 2 * margin()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return hintFor(kLeastLetters);
}

QSize ElidedLabel::sizeHint() const {
    return hintFor(kPreferredLetters);
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) elide();
}

void ElidedLabel::elide() {
    const int room = contentsRect().width() - 2 * margin();
    const QString shown = fontMetrics().elidedText(m_fullText, Qt::ElideRight, std::max(0, room));
    // QLabel::setText asks the layout again; the hints above do not depend on what is shown.
    if (shown != text()) QLabel::setText(shown);
}

}  // namespace norvatek
