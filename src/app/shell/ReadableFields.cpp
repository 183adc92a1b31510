/*
 * Keeps a line edit at least as wide as its text by measuring text, margins and frame through the
 * widget's style, again at each text change.
 */
#include "app/shell/ReadableFields.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace norvatek {
namespace {

// The room a line edit keeps between its frame and its text, on each side.
constexpr int kLineEditMargin = 2;

int widthForText(const QLineEdit* field) {
    const QMargins margins = field->textMargins();
    const int text = field->fontMetrics().horizontalAdvance(field->text()) + 2 * kLineEditMargin +
                     margins.left() + margins.right() + 1;  // + 1: the cursor
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth =
        field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    const QSize contents(text, field->fontMetrics().height());
    return field->style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, field).width();
}

}  // namespace

void keepTextWhole(QLineEdit* field) {
    // Read once, before the first fit: later minimumWidth() returns the fitted width, and the
    // field could not narrow again. With 80 here, a text needing 120 gives 120, then one needing
    // 50 gives 80.
    const int least = field->minimumWidth();
    const auto fit = [field, least] { field->setMinimumWidth(std::max(least, widthForText(field))); };
    fit();
    // With the field as context, the connection ends when the field is destroyed.
    QObject::connect(field, &QLineEdit::textChanged, field, fit);
}

}  // namespace norvatek
