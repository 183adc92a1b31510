/*
 * Shortens the numbers in item view cells until they fit their columns, and sizes a table by its
 * rows. While a cell is prepared for painting, the delegate measures candidate texts in the cell's
 * font against the room inside its margins, and the first that fits replaces the text. The same
 * search answers what a cell shows at a given width, so both follow one rule. The model's data is
 * not changed.
 */
#include "app/shell/ReadableTables.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace norvatek {
namespace {

// The decimals written after the point of a plain number text ("12.500" has 3), or -1 for an exponent form.
int decimalsOf(const QString& text) {
    // With -1 the loop over decimals in fittedNumber is skipped, so an exponent form goes straight
    // to fewer digits.
    if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) return -1;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : static_cast<int>(text.size() - point - 1);
}

}  // namespace

QString fittedNumber(const QString& text, const std::function<bool(const QString&)>& fits) {
    if (fits(text)) return text;
    bool number = false;
    const double value = text.trimmed().toDouble(&number);
    // "nan" and "inf" parse as numbers but have no shorter form, so they stay as they are.
    if (!number || !std::isfinite(value)) return text;
    // Rounded to the column: fewer decimals, then an exponent with fewer digits.
    for (int decimals = decimalsOf(text.trimmed()) - 1; decimals >= 0; --decimals) {
        const QString rounded = QString::number(value, 'f', decimals);
        if (fits(rounded)) return rounded;
    }
    // With room for five characters, "1234567" has no decimals to drop and passes through
    // "1.23457e+06" and "1.2e+06" to "1e+06".
    for (int digits = 6; digits >= 1; --digits) {
        const QString rounded = QString::number(value, 'e', digits - 1);
        if (fits(rounded)) return rounded;
    }
    return QStringLiteral("#");
}

int FittedNumberDelegate::textWidth(int width) const {
    const QWidget* view = qobject_cast<const QWidget*>(parent());
    const QStyle* style = view ? view->style() : QApplication::style();
    // Item view styles inset cell text by this margin on both sides; measuring the full width
    // would let text through that is then elided.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return width - 2 * margin;
}

QString FittedNumberDelegate::shownText(const QModelIndex& index, int width, const QFont& font) const {
    const QString text = displayText(index.data(Qt::DisplayRole), QLocale::c());
    const QFontMetrics metrics(font);
    const int room = textWidth(width);
    return fittedNumber(
        text, [&](const QString& candidate) { return metrics.horizontalAdvance(candidate) <= room; });
}

void FittedNumberDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Without a width the room would be negative and every number would turn into "#".
    if (!option->features.testFlag(QStyleOptionViewItem::HasDisplay) || option->rect.width() <= 0) return;
    const QFontMetrics metrics(option->font);
    const int room = textWidth(option->rect.width());
    option->text = fittedNumber(
        option->text, [&](const QString& candidate) { return metrics.horizontalAdvance(candidate) <= room; });
}

void showNumbersWhole(QAbstractItemView* view) {
    // The view does not own its delegate: as parent it deletes it, and textWidth reads the style
    // from it.
    view->setItemDelegate(new FittedNumberDelegate(view));
}

void showRowsWhole(QTableView* table, int rows, bool horizontalScroll) {
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    const int bar =
        horizontalScroll ? table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table) : 0;
    // A header without a model yet answers a smaller height than it will take.
    const QHeaderView* header = table->horizontalHeader();
    const int headerHeight = std::max(header->sizeHint().height(), header->fontMetrics().height() + 10);
    // With a 16 pixel font, a 26 pixel header, a frame of 1 and a bar of 14, twelve rows need 26 +
    // 12 * 22 + 2 + 14 = 306.
    table->setMinimumHeight(headerHeight + rows * table->verticalHeader()->defaultSectionSize() +
                            2 * table->frameWidth() + bar);
}

}  // namespace norvatek
