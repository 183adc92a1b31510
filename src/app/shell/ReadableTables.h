#pragma once
// Tables a person can read: numbers shown whole (a number wider than its column is rounded to fewer
// decimals, or written with an exponent, until it fits, instead of being cut with an ellipsis; the cell's
// tooltip keeps the full value, which the models give) and rows as high as their text, the table tall
// enough for a dozen of them.

#include <QString>
#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;
class QTableView;

namespace norvatek {

// The form of the number `text` that `fits`: the text itself, else the value with fewer decimals, else
// with an exponent and fewer digits, else "#". A text that is not a number is returned as it stands.
QString fittedNumber(const QString& text, const std::function<bool(const QString&)>& fits);

class FittedNumberDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // What the cell shows in a column `width` pixels wide, in `font`.
    QString shownText(const QModelIndex& index, int width, const QFont& font) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    // The room for text in a cell of that width.
    int textWidth(int width) const;
};

// Gives the view's cells the delegate that shows numbers whole.
void showNumbersWhole(QAbstractItemView* view);

// The rows a table shows without scrolling.
inline constexpr int kRowsShown = 12;
// Fixed rows as high as their text, and the table at least tall enough for `rows` of them whole (with
// room for a horizontal scroll bar when it may show one).
void showRowsWhole(QTableView* table, int rows = kRowsShown, bool horizontalScroll = true);

}  // namespace norvatek
