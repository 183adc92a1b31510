#pragma once
// What a person can read in a window, checked on the widgets as they are laid out: every table shows its
// rows (up to a dozen) without scrolling, numbers and headers in tables are not cut short, every field
// shows its whole value, every button its whole title, no chart label ends in an ellipsis (the charts cut
// labels that do not fit their room so) and no two labels of a chart lie over each other.

#include "app/shell/ReadableTables.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPolygonF>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>

#include <string>
#include <vector>

namespace norvatek::testing {

namespace detail {

inline std::string nameOf(const QObject* object) {
    std::string name;
    for (const QObject* o = object; o && name.size() < 200; o = o->parent())
        if (!o->objectName().isEmpty()) {
            name = o->objectName().toStdString() + (name.empty() ? "" : "/" + name);
            break;
        }
    return name.empty() ? object->metaObject()->className() : name;
}

inline bool isNumber(const QString& text) {
    bool number = false;
    text.trimmed().toDouble(&number);
    return number;
}

inline bool elided(const QString& text) {
    return text.contains(QChar(0x2026)) || text.endsWith(QLatin1String("..."));
}

// The texts a shown chart draws (titles and labels), with their items.
inline std::vector<std::pair<QString, const QGraphicsItem*>> chartTexts(const QChartView& view) {
    std::vector<std::pair<QString, const QGraphicsItem*>> texts;
    if (!view.isVisible() || !view.chart() || !view.chart()->scene()) return texts;
    for (const QGraphicsItem* item : view.chart()->scene()->items()) {
        if (!item->isVisible()) continue;
        if (const auto* rich = dynamic_cast<const QGraphicsTextItem*>(item))
            texts.emplace_back(rich->toPlainText(), item);
        else if (const auto* simple = dynamic_cast<const QGraphicsSimpleTextItem*>(item))
            texts.emplace_back(simple->text(), item);
    }
    return texts;
}

}  // namespace detail

// "<table>: k of n rows" for each shown table that shows fewer whole rows than it holds, up to `wanted`.
inline std::vector<std::string> crampedTables(const QWidget& root, int wanted = 12) {
    std::vector<std::string> found;
    for (const QTableView* table : root.findChildren<QTableView*>()) {
        if (!table->isVisible() || !table->model()) continue;
        const int rows = table->model()->rowCount();
        const int needed = std::min(rows, wanted);
        int shown = 0, bottom = 0;
        for (int r = 0; r < rows && shown < needed; ++r) {
            if (table->isRowHidden(r)) continue;
            bottom += table->rowHeight(r);
            if (bottom > table->viewport()->height()) break;
            ++shown;
        }
        if (shown < needed)
            found.push_back(detail::nameOf(table) + ": " + std::to_string(shown) + " of " +
                            std::to_string(rows) + " rows");
    }
    return found;
}

// "<where>: <text>" for each text shown cut short: a number or a column title in a shown table that is
// wider than its column, a chart label with an ellipsis.
inline std::vector<std::string> elidedTexts(const QWidget& root) {
    std::vector<std::string> found;
    for (const QTableView* table : root.findChildren<QTableView*>()) {
        if (!table->isVisible() || !table->model()) continue;
        const QAbstractItemModel& model = *table->model();
        const QStyle* style = table->style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
        const int first = std::max(0, table->rowAt(0));
        int last = table->rowAt(table->viewport()->height() - 1);
        if (last < 0) last = model.rowCount() - 1;
        for (int c = 0; c < model.columnCount(); ++c) {
            if (table->isColumnHidden(c)) continue;
            const int width = table->columnWidth(c);
            const QString title = model.headerData(c, Qt::Horizontal).toString();
            const QHeaderView* header = table->horizontalHeader();
            const int headerMargin = style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            // The title in the font the model gives it, else in the header's own.
            const QVariant titleFont = model.headerData(c, Qt::Horizontal, Qt::FontRole);
            const QFontMetrics titleMetrics(titleFont.canConvert<QFont>() ? titleFont.value<QFont>()
                                                                          : header->font());
            if (header->isVisible() && titleMetrics.horizontalAdvance(title) + 2 * headerMargin > width)
                found.push_back(detail::nameOf(table) + " title: " + title.toStdString());
            for (int r = first; r <= last; ++r) {
                const QModelIndex index = model.index(r, c);
                const QString text = index.data(Qt::DisplayRole).toString();
                if (!detail::isNumber(text)) continue;
                const auto* fitted =
                    qobject_cast<const FittedNumberDelegate*>(table->itemDelegateForIndex(index));
                const QString shown = fitted ? fitted->shownText(index, width, table->font()) : text;
                if (detail::elided(shown) ||
                    table->fontMetrics().horizontalAdvance(shown) + 2 * margin > width)
                    found.push_back(detail::nameOf(table) + ": " + text.toStdString());
            }
        }
    }
    for (const QChartView* view : root.findChildren<QChartView*>())
        for (const auto& [text, item] : detail::chartTexts(*view))
            if (detail::elided(text)) found.push_back(detail::nameOf(view) + ": " + text.toStdString());
    return found;
}

// "<field>: <text>" for each shown field whose text is wider than the room it has for it (the field then
// shows only a part of it). The fields inside pop-ups and steppers are theirs to size.
inline std::vector<std::string> cutFields(const QWidget& root) {
    std::vector<std::string> found;
    for (const QLineEdit* field : root.findChildren<QLineEdit*>()) {
        if (!field->isVisible() || field->text().isEmpty()) continue;
        if (qobject_cast<const QComboBox*>(field->parentWidget()) ||
            qobject_cast<const QAbstractSpinBox*>(field->parentWidget()))
            continue;
        QStyleOptionFrame option;
        option.initFrom(field);
        option.lineWidth =
            field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
        const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
        const QMargins margins = field->textMargins();
        const int room = contents.width() - margins.left() - margins.right() - 2 * 2;  // a line edit's own 2
        if (field->fontMetrics().horizontalAdvance(field->text()) > room)
            found.push_back(detail::nameOf(field) + ": " + field->text().toStdString());
    }
    return found;
}

// "<button>: <title>" for each shown push button, radio button or check box whose title is wider than the
// room its style gives the title within the part of the button that is in view (a button too narrow, or
// partly outside the side of the scroll area that holds it, shows only a part of its title: "Refres",
// "Drop selec"). A button wholly out of view, which scrolling brings whole, is not counted.
inline std::vector<std::string> cutButtons(const QWidget& root) {
    std::vector<std::string> found;
    for (const QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty() || button->visibleRegion().isEmpty()) continue;
        QStyle::SubElement contents;
        if (qobject_cast<const QPushButton*>(button))
            contents = QStyle::SE_PushButtonContents;
        else if (qobject_cast<const QRadioButton*>(button))
            contents = QStyle::SE_RadioButtonContents;
        else if (qobject_cast<const QCheckBox*>(button))
            contents = QStyle::SE_CheckBoxContents;
        else
            continue;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        const QRect room = button->style()->subElementRect(contents, &option, button) &
                           button->visibleRegion().boundingRect();
        QString title = button->text();
        title.replace(QLatin1String("&&"), QString(QChar(1)))
            .remove(QLatin1Char('&'))
            .replace(QChar(1), QLatin1Char('&'));
        if (button->fontMetrics().horizontalAdvance(title) > room.width())
            found.push_back(detail::nameOf(button) + ": " + button->text().toStdString());
    }
    return found;
}

// "<pop-up>: <text>" for each shown pop-up whose chosen item is wider than the room the pop-up gives it, and
// "<list>: <text>" for each item of a shown list wider than the list's view where the list cannot scroll
// sideways to it (the list then shows only a part of it).
inline std::vector<std::string> cutChoices(const QWidget& root) {
    std::vector<std::string> found;
    for (const QComboBox* combo : root.findChildren<QComboBox*>()) {
        if (!combo->isVisible() || combo->isEditable() || combo->currentText().isEmpty()) continue;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.currentText = combo->currentText();
        const QRect room =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        if (combo->fontMetrics().horizontalAdvance(combo->currentText()) > room.width())
            found.push_back(detail::nameOf(combo) + ": " + combo->currentText().toStdString());
    }
    for (const QListView* list : root.findChildren<QListView*>()) {
        if (!list->isVisible() || !list->model() || list->viewMode() != QListView::ListMode) continue;
        if (list->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
            list->horizontalScrollBar()->maximum() > 0)
            continue;
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            const QModelIndex index = list->model()->index(r, 0);
            const QString text = index.data(Qt::DisplayRole).toString();
            QFont font = list->font();
            if (const QVariant f = index.data(Qt::FontRole); f.isValid()) font = f.value<QFont>();
            if (QFontMetrics(font).horizontalAdvance(text) + 6 > list->viewport()->width())
                found.push_back(detail::nameOf(list) + ": " + text.toStdString());
        }
    }
    return found;
}

// "<button>" for each shown push button that is not wholly in view: one that a scroll area holds partly or
// wholly beyond its side, which the user reaches only by scrolling.
inline std::vector<std::string> buttonsOutOfView(const QWidget& root) {
    std::vector<std::string> found;
    for (const QPushButton* button : root.findChildren<QPushButton*>()) {
        if (!button->isVisible() || button->text().isEmpty()) continue;
        const QRect seen = button->visibleRegion().boundingRect();
        if (seen != button->rect())
            found.push_back(detail::nameOf(button) + ": " + button->text().toStdString() + " (" +
                            std::to_string(seen.width()) + " x " + std::to_string(seen.height()) + " of " +
                            std::to_string(button->width()) + " x " + std::to_string(button->height()) +
                            " in view)");
    }
    return found;
}

// "<control>" for each shown pop-up, field or button that lies partly beyond a side of what holds it: a
// column narrower than its controls shows them cut at its edge. (One that a column scrolled up or down
// shows in part is whole from side to side.)
inline std::vector<std::string> controlsCutSideways(const QWidget& root) {
    std::vector<std::string> found;
    for (const QWidget* control : root.findChildren<QWidget*>()) {
        if (!control->isVisible() ||
            !(qobject_cast<const QComboBox*>(control) || qobject_cast<const QLineEdit*>(control) ||
              qobject_cast<const QAbstractButton*>(control)))
            continue;
        if (qobject_cast<const QComboBox*>(control->parentWidget()) ||
            qobject_cast<const QAbstractSpinBox*>(control->parentWidget()))
            continue;
        const QRegion seen = control->visibleRegion();
        if (!seen.isEmpty() && seen.boundingRect().width() < control->width())
            found.push_back(detail::nameOf(control) + " (" + std::to_string(seen.boundingRect().width()) +
                            " of " + std::to_string(control->width()) + " in view)");
    }
    return found;
}

// "<chart>: <text> over <text>" for each two texts of a shown chart whose boxes overlap (a turned label's
// box turned with it).
inline std::vector<std::string> overlappingLabels(const QWidget& root) {
    std::vector<std::string> found;
    for (const QChartView* view : root.findChildren<QChartView*>()) {
        std::vector<std::pair<QString, QPolygonF>> texts;
        for (const auto& [text, item] : detail::chartTexts(*view))
            if (!text.trimmed().isEmpty()) texts.emplace_back(text, item->mapToScene(item->boundingRect()));
        for (std::size_t i = 0; i < texts.size(); ++i)
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                if (texts[i].second.intersects(texts[j].second))
                    found.push_back(detail::nameOf(view) + ": " + texts[i].first.toStdString() + " over " +
                                    texts[j].first.toStdString());
    }
    return found;
}

// "<view>: <line>" for each line of a shown report (a plain or rich text view) that the view wraps onto a
// second line, or whose last figure lies beyond the view's right edge with the view scrolled to its left
// end (blanks and significance stars after the last figure may need a scroll).
template <typename TextView>
std::vector<std::string> linesPastEdge(TextView& view) {
    std::vector<std::string> found;
    if (!view.isVisible()) return found;
    view.horizontalScrollBar()->setValue(0);
    const auto endOf = [](const QTextBlock& block) {
        const QString text = block.text();
        int last = static_cast<int>(text.size());
        while (last > 0 && (text[last - 1].isSpace() || text[last - 1] == QLatin1Char('*'))) --last;
        QTextCursor end(block);
        end.setPosition(block.position() + last);
        return end;
    };
    // Every line laid out, as a scroll through the report would, before any is measured.
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next())
        view.cursorRect(endOf(block));
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        const bool wrapped = block.layout() && block.layout()->lineCount() > 1;
        const int right = view.cursorRect(endOf(block)).right();
        if (wrapped || right > view.viewport()->width())
            found.push_back(detail::nameOf(&view) + ": " + block.text().toStdString() +
                            (wrapped ? std::string(" (wrapped)")
                                     : " (to " + std::to_string(right) + " of " +
                                           std::to_string(view.viewport()->width()) + ")"));
    }
    return found;
}

}  // namespace norvatek::testing
