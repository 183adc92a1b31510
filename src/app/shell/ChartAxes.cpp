#include "app/shell/ChartAxes.h"

#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QTextDocument>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QPointer>
#include <QPolygonF>
#include <QValueAxis>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>

namespace norvatek {
namespace {

// The least free room between two labels, in pixels.
constexpr double kLabelGap = 10.0;
// The room the chart keeps on either side of a category label within its share of the axis.
constexpr double kChartLabelPadding = 5.0;
// The name of the object that holds a category axis's relabelling.
constexpr const char* kRelabelling = "norvatekRelabelling";
// The property of an axis whose labels' size and angle are fitted by its relabelling.
constexpr const char* kLabelsFitted = "norvatekLabelsFitted";
// The property of a value axis that holds the length at which it last took a coarser step, and how much
// longer the axis must be before a finer one is taken again.
constexpr const char* kCoarserAt = "norvatekCoarserAt";
constexpr double kFinerAgainAfter = 10.0;

QString tickText(double value, int decimals) {
    return QString::number(value + 0.0, 'f', decimals);  // + 0.0: no "-0"
}

void fitValueAxes(QChart* chart) {
    const QRectF area = chart->plotArea();
    for (QAbstractAxis* any : chart->axes()) {
        auto* axis = qobject_cast<QValueAxis*>(any);
        if (!axis || !(axis->max() > axis->min())) continue;
        const bool horizontal = axis->orientation() == Qt::Horizontal;
        const double length = horizontal ? area.width() : area.height();
        if (length <= 0) continue;
        TickStep fit = fittingTickStep(axis->min(), axis->max(), length, axis->labelsFont(), horizontal,
                                       axis->labelsAngle());
        const bool fitted = axis->tickType() == QValueAxis::TicksDynamic && axis->tickInterval() > 0;
        // The labels of a step change the plot's length a little (fewer, shorter ones leave it longer): a
        // narrow chart went from the coarser step to the finer and back for good, drawn again and again. A
        // finer step than the one shown is taken only once the axis is well longer than where the coarser one
        // was taken.
        if (fitted && fit.step < axis->tickInterval()) {
            const QVariant coarserAt = axis->property(kCoarserAt);
            if (coarserAt.isValid() && length < coarserAt.toDouble() + kFinerAgainAfter)
                fit = {axis->tickInterval(), std::max(0, -static_cast<int>(std::floor(std::log10(axis->tickInterval()))))};
        }
        if (fitted && fit.step > axis->tickInterval()) axis->setProperty(kCoarserAt, length);
        const double anchor = std::ceil(axis->min() / fit.step) * fit.step;
        const QString format = QStringLiteral("%.%1f").arg(fit.decimals);
        if (fitted && axis->tickInterval() == fit.step && axis->tickAnchor() == anchor && axis->labelFormat() == format)
            continue;
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(anchor);
        axis->setTickInterval(fit.step);
        axis->setLabelFormat(format);
    }
}

// Runs `relabel` with the room along the axis now and whenever the plot area changes. One relabelling per
// axis: that of an earlier call, with the labels of an earlier range, goes with its connection (left alone,
// it put the old labels back at the next change of the plot area).
void relabelNowAndOnResize(QChart* chart, QCategoryAxis* axis, const std::function<void(double)>& relabel) {
    delete axis->findChild<QObject*>(QString::fromLatin1(kRelabelling), Qt::FindDirectChildrenOnly);
    auto* relabelling = new QObject(axis);
    relabelling->setObjectName(QString::fromLatin1(kRelabelling));
    // Before the chart is laid out its plot area is unknown: its width less the usual margins stands in.
    const QRectF area = chart->plotArea();
    relabel(area.width() > 0 ? area.width() : chart->size().width() - 100.0);
    QObject::connect(chart, &QChart::plotAreaChanged, relabelling,
                     [relabel](const QRectF& plot) { relabel(plot.width()); });
}

// Whether labels as wide along the axis as `widest`, every `every`-th of `count` at positions `gap` apart
// over [low, high], have room on an axis `room` pixels long: the kept ones must not run into each other,
// and the chart gives each of the k kept ones a k + 1-th of the axis (less its padding) before it cuts
// the label short.
bool categoryLabelsFit(double room, double gap, double low, double high, std::size_t count, std::size_t every,
                       double widest) {
    const double kept = static_cast<double>((count + every - 1) / every);
    return room * gap * static_cast<double>(every) / (high - low) >= widest + kLabelGap &&
           room / (kept + 1.0) >= widest + 2.0 * kChartLabelPadding;
}

// The spacing of `count` positions, taken as even.
double evenGap(const std::vector<double>& positions, std::size_t count) {
    return count > 1 ? (positions[count - 1] - positions[0]) / static_cast<double>(count - 1) : 1.0;
}

// Shows the labels from the `first` on, every `every`-th, in place of those shown.
void replaceCategories(QCategoryAxis* axis, const std::vector<double>& positions, const QStringList& labels,
                       std::size_t count, std::size_t first, std::size_t every) {
    for (const QString& label : axis->categoriesLabels()) axis->remove(label);
    for (std::size_t i = first; i < count; i += every)
        axis->append(labels[static_cast<qsizetype>(i)], positions[i]);
}

}  // namespace

double labelExtent(const QString& text, const QFont& font, bool horizontal, double angle) {
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text), height = metrics.height();
    if (!horizontal) return height;
    const double turned = std::abs(angle) * std::numbers::pi / 180.0;
    return width * std::abs(std::cos(turned)) + height * std::abs(std::sin(turned));
}

TickStep fittingTickStep(double low, double high, double length, const QFont& font, bool horizontal,
                         double angle) {
    const double span = high - low;
    if (!(span > 0) || !std::isfinite(span) || !(length > 0)) return {};
    // From a fiftieth of the range upwards: 1, 2 and 5 times each power of ten.
    const int first = static_cast<int>(std::floor(std::log10(span / 50.0)));
    for (int exponent = first; exponent <= first + 4; ++exponent)
        for (const double multiple : {1.0, 2.0, 5.0}) {
            const double step = multiple * std::pow(10.0, exponent);
            const int decimals = std::max(0, -exponent);
            const double spacing = length * step / span;
            double widest = 0.0;
            for (double k = std::ceil(low / step); k * step <= high + step * 1e-9; ++k)
                widest = std::max(widest, labelExtent(tickText(k * step, decimals), font, horizontal, angle));
            if (spacing >= widest + kLabelGap) return {step, decimals};
        }
    return {span, std::max(0, -static_cast<int>(std::floor(std::log10(span))))};
}

void keepAxisLabelsWhole(QChart* chart) {
    fitValueAxes(chart);
    if (chart->property("norvatekAxesKeptWhole").toBool()) return;
    chart->setProperty("norvatekAxesKeptWhole", true);
    QObject::connect(chart, &QChart::plotAreaChanged, chart, [chart] { fitValueAxes(chart); });
}

void labelSomeCategories(QChart* chart, QCategoryAxis* axis, const std::vector<double>& positions,
                         const QStringList& labels, double low, double high) {
    const std::size_t count = std::min(positions.size(), static_cast<std::size_t>(labels.size()));
    const auto shown = std::make_shared<std::size_t>(0);  // the n of the labels shown, 0 before any
    const auto relabel = [axis, positions, labels, low, high, count, shown](double room) {
        std::size_t every = 1;
        if (count > 1 && high > low && room > 0) {
            const double gap = evenGap(positions, count);
            double widest = 0.0;
            for (std::size_t i = 0; i < count; ++i)
                widest = std::max(widest, labelExtent(labels[static_cast<qsizetype>(i)], axis->labelsFont(),
                                                      true, axis->labelsAngle()));
            while (every < count && !categoryLabelsFit(room, gap, low, high, count, every, widest)) ++every;
        }
        if (every == *shown) return;
        *shown = every;
        replaceCategories(axis, positions, labels, count, 0, every);
    };
    relabelNowAndOnResize(chart, axis, relabel);
}

void replaceChart(QChartView* view, QChart* chart) {
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
}

void keepMarkersInside(QChart* chart, QValueAxis* x, QValueAxis* y, double markerSize) {
    const std::array<double, 4> data = {x->min(), x->max(), y->min(), y->max()};
    const double room = markerSize / 2.0 + 2.0;  // pixels between a point at an end and the plot's edge
    const auto widen = [room](QValueAxis* axis, double low, double high, double pixels) {
        const double span = high - low;
        if (!(span > 0)) return;
        const double margin = pixels > 4.0 * room ? span * room / (pixels - 2.0 * room) : 0.05 * span;
        // Changed only by half a pixel or more: the new labels may move the plot's edge a little.
        const double pixel = (span + 2.0 * margin) / std::max(pixels, 1.0);
        if (std::abs(axis->min() - (low - margin)) >= pixel / 2 ||
            std::abs(axis->max() - (high + margin)) >= pixel / 2)
            axis->setRange(low - margin, high + margin);
    };
    const auto fit = [x, y, data, widen](const QRectF& plot) {
        widen(x, data[0], data[1], plot.width());
        widen(y, data[2], data[3], plot.height());
    };
    fit(chart->plotArea());
    QObject::connect(chart, &QChart::plotAreaChanged, x, fit);
}

void turnCategoryLabelsOnlyWhenCrowded(QChart* chart, QBarCategoryAxis* axis, double angle) {
    const auto turn = [axis, angle](const QRectF& plot) {
        const qsizetype count = axis->count();
        if (count == 0 || plot.width() <= 0) return;
        double widest = 0.0;
        for (const QString& label : axis->categories())
            widest = std::max(widest, labelExtent(label, axis->labelsFont(), true, 0.0));
        // The chart gives each label a share of the axis one more than there are categories.
        const double share = plot.width() / static_cast<double>(count + 1);
        const double wanted = widest + 2.0 * kChartLabelPadding <= share ? 0.0 : angle;
        if (axis->labelsAngle() != wanted) axis->setLabelsAngle(static_cast<int>(wanted));
    };
    turn(chart->plotArea());
    QObject::connect(chart, &QChart::plotAreaChanged, axis, turn);
}

void keepTitlesAndLegendWhole(QChartView* view) {
    QChart* chart = view->chart();
    const auto fit = [view, chart] {
        const QRectF plot = chart->plotArea();
        // Only a chart laid out in a shown view: its plot and legend grow as the view does.
        if (!view->isVisible() || plot.height() <= 0) return;
        double missing = 0.0;
        for (const QAbstractAxis* axis : chart->axes(Qt::Vertical))
            if (axis->isTitleVisible() && !axis->titleText().isEmpty())
                missing = std::max(missing, QFontMetricsF(axis->titleFont()).horizontalAdvance(axis->titleText()) +
                                                kLabelGap - plot.height());
        // A legend beside the plot lays its lines out from its top and leaves out those below its bottom.
        const QLegend* legend = chart->legend();
        if (legend->isVisible() && (legend->alignment() & (Qt::AlignLeft | Qt::AlignRight))) {
            double lowest = 0.0;
            QList<QGraphicsItem*> items = legend->childItems();
            while (!items.empty()) {
                const QGraphicsItem* item = items.takeLast();
                items.append(item->childItems());
                if (dynamic_cast<const QGraphicsTextItem*>(item) || dynamic_cast<const QGraphicsSimpleTextItem*>(item))
                    lowest = std::max(lowest, item->sceneBoundingRect().bottom());
            }
            missing = std::max(missing, lowest + kChartLabelPadding - legend->sceneBoundingRect().bottom());
        }
        if (missing > 0) view->setMinimumHeight(view->height() + static_cast<int>(std::ceil(missing)));
    };
    QObject::connect(chart, &QChart::plotAreaChanged, view, fit);
    QObject::connect(chart->legend(), &QGraphicsWidget::geometryChanged, view, fit);
    fit();
}

namespace {

bool cutShort(const QString& text) {
    return text.contains(QChar(0x2026)) || text.endsWith(QLatin1String("..."));
}

// The plain texts the chart draws now (its axes' labels and titles among them) that are whole and clear of
// the others, and whether any is cut short or lies over another.
QStringList clearTexts(const QChart* chart, bool* anyHidden) {
    std::vector<std::pair<QString, QPolygonF>> drawn;
    QList<QGraphicsItem*> items = chart->childItems();
    while (!items.empty()) {
        const QGraphicsItem* item = items.takeLast();
        items.append(item->childItems());
        if (!item->isVisible()) continue;
        QString text;
        if (const auto* rich = dynamic_cast<const QGraphicsTextItem*>(item))
            text = rich->toPlainText();
        else if (const auto* simple = dynamic_cast<const QGraphicsSimpleTextItem*>(item))
            text = simple->text();
        if (!text.trimmed().isEmpty()) drawn.emplace_back(text, item->mapToScene(item->boundingRect()));
    }
    QStringList clear;
    *anyHidden = false;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        bool hidden = cutShort(drawn[i].first);
        for (std::size_t j = 0; j < drawn.size() && !hidden; ++j)
            hidden = j != i && drawn[i].second.intersects(drawn[j].second);
        if (hidden)
            *anyHidden = true;
        else
            clear << drawn[i].first;
    }
    return clear;
}

QFont smallerBy(QFont font, int steps) {
    // The least size still read without effort.
    constexpr double kLeastPoints = 7.0;
    constexpr int kLeastPixels = 9;
    if (font.pointSizeF() > 0)
        font.setPointSizeF(std::max(std::min(kLeastPoints, font.pointSizeF()), font.pointSizeF() - steps));
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(std::min(kLeastPixels, font.pixelSize()), font.pixelSize() - steps));
    return font;
}

// The texts of a chart's axes as the caller set them, and how far they are made smaller now.
struct AxisTexts : QObject {
    struct Full {
        QPointer<QAbstractAxis> axis;
        QFont labels, title;
        bool titleShown;
    };
    std::vector<Full> full;
    int level = 0;
    bool checking = false;
    QSizeF sizeAtLevel;
};

// The number of steps by which the fonts are made smaller before a cut title is left out.
constexpr int kSmallerSteps = 5;

void applyLevel(AxisTexts& state, const QStringList& drawn) {
    for (const AxisTexts::Full& full : state.full) {
        if (!full.axis) continue;
        const int steps = std::min(state.level, kSmallerSteps);
        const QFont labels = smallerBy(full.labels, steps), title = smallerBy(full.title, steps);
        // An axis that sizes and turns its labels itself to show every one keeps them as it set them.
        if (!full.axis->property(kLabelsFitted).toBool() && full.axis->labelsFont() != labels)
            full.axis->setLabelsFont(labels);
        if (full.axis->titleFont() != title) full.axis->setTitleFont(title);
        // Past the smallest fonts, a title the chart still cuts, or lays over a label, is left out.
        const bool show = full.titleShown &&
                          (state.level <= kSmallerSteps || !full.axis->isTitleVisible() ||
                           drawn.contains(full.axis->titleText()));
        if (full.axis->isTitleVisible() != show) full.axis->setTitleVisible(show);
    }
}

void checkAxisTexts(QChart* chart, AxisTexts& state) {
    state.checking = false;
    if (chart->size().isEmpty()) return;
    bool anyCut = false;
    const QStringList drawn = clearTexts(chart, &anyCut);
    if (!anyCut || state.level > kSmallerSteps) return;
    if (state.level == 0) {
        state.full.clear();
        for (QAbstractAxis* axis : chart->axes())
            state.full.push_back({axis, axis->labelsFont(), axis->titleFont(), axis->isTitleVisible()});
    }
    ++state.level;
    state.sizeAtLevel = chart->size();
    applyLevel(state, drawn);
    // Smaller texts need not change the plot area, whose change would check them again: the chart is
    // checked once it has laid them out.
    state.checking = true;
    QMetaObject::invokeMethod(&state, [chart, &state] { checkAxisTexts(chart, state); }, Qt::QueuedConnection);
}

}  // namespace

void keepAxisTextsWhole(QChart* chart) {
    auto* state = new AxisTexts;
    state->setParent(chart);
    // After the chart has laid its items out: the check reads what they show.
    const auto check = [chart, state] {
        if (state->checking) return;
        state->checking = true;
        QMetaObject::invokeMethod(state, [chart, state] { checkAxisTexts(chart, *state); }, Qt::QueuedConnection);
    };
    QObject::connect(chart, &QChart::plotAreaChanged, state, check);
    // A chart made larger tries the full sizes again.
    QObject::connect(chart, &QGraphicsWidget::geometryChanged, state, [chart, state, check] {
        if (state->level == 0 || chart->size() == state->sizeAtLevel) return;
        if (chart->size().width() < state->sizeAtLevel.width() && chart->size().height() < state->sizeAtLevel.height())
            return check();
        state->level = 0;
        applyLevel(*state, {});
        check();
    });
    check();
}

void keepPieLabelsInside(QChart* chart, QPieSeries* pie) {
    const auto fit = [pie](const QRectF& plot) {
        if (pie->slices().isEmpty() || plot.width() <= 0 || plot.height() <= 0) return;
        double widest = 0.0, tallest = 0.0, arm = 0.0;
        for (const QPieSlice* slice : pie->slices()) {
            if (!slice->isLabelVisible()) continue;
            const QFontMetricsF metrics(slice->labelFont());
            widest = std::max(widest, metrics.horizontalAdvance(slice->label()));
            tallest = std::max(tallest, metrics.height());
            arm = std::max(arm, slice->labelArmLengthFactor());
        }
        // A label's arm reaches beyond its slice by a share of the radius; the label lies above the arm's
        // end, its box a few pixels taller than its text (up to 6 in all), or beside it, a few pixels off
        // and wider (up to 8). The chart hides a label that reaches beyond the plot area.
        const double reach = std::min(plot.height() / 2.0 - tallest - 6.0, plot.width() / 2.0 - widest - 8.0) - 1.0;
        const double size =
            std::clamp(2.0 * reach / (1.0 + arm) / std::min(plot.width(), plot.height()), 0.1, 0.7);
        if (std::abs(pie->pieSize() - size) > 1e-3) pie->setPieSize(size);
    };
    fit(chart->plotArea());
    QObject::connect(chart, &QChart::plotAreaChanged, pie, fit);
}

namespace {

// The least free space between the boxes of two labels.
constexpr double kLeastGap = 2.0;
// The room the chart's label items keep around the text of an axis label, as they measure their boxes.
constexpr double kChartLabelMargin = 1.0;

QSizeF labelBox(const QFont& font, const QString& text) {
    return categoryLabelBox(font, text);
}

// The boxes of the labels in one font and the angle they are turned by, as they lie along the axis.
struct LabelBoxes {
    std::vector<QSizeF> boxes;
    double turned = 0.0;  // radians

    LabelBoxes(const QFont& font, const QStringList& labels, std::size_t count, int angle)
        : turned(std::abs(angle) * std::numbers::pi / 180.0) {
        for (std::size_t i = 0; i < count; ++i) boxes.push_back(labelBox(font, labels[static_cast<qsizetype>(i)]));
    }
    // How far the box of label i reaches along the axis on either side of its place.
    double reach(std::size_t i) const {
        return (std::abs(std::cos(turned)) * boxes[i].width() + std::abs(std::sin(turned)) * boxes[i].height()) / 2.0;
    }
    // The least distance between the places of labels i and j at which their boxes keep clear. Turned
    // labels lie in parallel strips as high as a box, clear of each other when the strips are, however long
    // the texts; an upright one needs its box's height, a flat one half of each width.
    double apart(std::size_t i, std::size_t j) const {
        const double sine = std::abs(std::sin(turned));
        if (sine < 1e-6) return (boxes[i].width() + boxes[j].width()) / 2.0 + kLeastGap;
        return std::max(boxes[i].height(), boxes[j].height()) / sine + kLeastGap;
    }
};

// The first of every `every`-th label, from the first of the first `every`, whose box keeps within the
// plot's left edge (where the value axis writes its lowest label), and such that each kept one keeps clear
// of the next; nothing when none does.
std::optional<std::size_t> firstKept(const LabelBoxes& boxes, const std::vector<double>& positions, double low,
                                     double scale, std::size_t every) {
    const std::size_t count = boxes.boxes.size();
    for (std::size_t first = 0; first < every && first < count; ++first) {
        if ((positions[first] - low) * scale < boxes.reach(first)) continue;
        bool clear = true;
        for (std::size_t i = first; clear && i + every < count; i += every)
            clear = (positions[i + every] - positions[i]) * scale >= boxes.apart(i, i + every);
        if (clear) return first;
    }
    return std::nullopt;
}

}  // namespace

QSizeF categoryLabelBox(const QFont& font, const QString& text) {
    QGraphicsTextItem item(text);
    item.setFont(font);
    item.document()->setDocumentMargin(kChartLabelMargin);
    return item.boundingRect().size();
}

void labelEveryCategory(QChart* chart, QCategoryAxis* axis, const std::vector<double>& positions,
                        const QStringList& labels, double low, double high) {
    const std::size_t count = std::min(positions.size(), static_cast<std::size_t>(labels.size()));
    axis->setProperty(kLabelsFitted, true);
    // The chart would cut a label to its share of the axis, a count + 1-th of it less some padding, which
    // leaves few bars their label on a narrow chart; the labels are made to keep clear of each other here.
    axis->setTruncateLabels(false);
    const QFont fullFont = axis->labelsFont();
    const int firstAngle = axis->labelsAngle();
    struct Shown {
        std::size_t first = 0, every = 0;  // every 0 before any
        int angle = 0;
        QFont font;
    };
    const auto shown = std::make_shared<Shown>();
    const auto relabel = [axis, positions, labels, low, high, count, shown, fullFont,
                          firstAngle](double room) {
        Shown best{0, 1, firstAngle, fullFont};
        if (count > 1 && high > low && room > 0) {
            const double scale = room / (high - low);
            // Each label is worth more than its size: as it is, turned upright, then smaller step by step
            // down to the least readable size, upright; only where even so they would meet is every n-th
            // shown, for the least n that keeps them clear, as large as they then may be. Whether they keep
            // clear is measured on the boxes the chart draws them in, in the font they are drawn in.
            const int upright = firstAngle < 0 ? -90 : 90;
            std::vector<std::pair<QFont, int>> looks;
            for (int steps = 0; steps <= kSmallerSteps; ++steps) {
                const QFont font = smallerBy(fullFont, steps);
                if (steps > 0 && font == looks.back().first) break;  // the least size reached
                if (steps == 0 && firstAngle != upright) looks.emplace_back(font, firstAngle);
                looks.emplace_back(font, upright);
            }
            std::vector<LabelBoxes> boxes;
            for (const auto& [font, angle] : looks) boxes.emplace_back(font, labels, count, angle);
            bool fitted = false;
            for (std::size_t every = 1; every <= count && !fitted; ++every)
                for (std::size_t look = 0; look < looks.size() && !fitted; ++look)
                    if (const auto first = firstKept(boxes[look], positions, low, scale, every)) {
                        best = {*first, every, looks[look].second, looks[look].first};
                        fitted = true;
                    }
            if (!fitted) best = {count - 1, count, upright, looks.back().first};
        }
        if (axis->labelsFont() != best.font) axis->setLabelsFont(best.font);
        if (axis->labelsAngle() != best.angle) axis->setLabelsAngle(best.angle);
        if (best.every == shown->every && best.first == shown->first) return;
        shown->every = best.every;
        shown->first = best.first;
        replaceCategories(axis, positions, labels, count, best.first, best.every);
    };
    relabelNowAndOnResize(chart, axis, relabel);
}

}  // namespace norvatek
