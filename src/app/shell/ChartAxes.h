#pragma once
// Chart axes whose labels show whole. A value axis ticks at round numbers (1, 2 or 5 times a power of
// ten) spaced so that every label has room along the axis, with as many decimals as the step needs; a
// category axis that labels a number at each of many positions keeps only every n-th label, or shows every
// one turned and smaller where that gives them room. Both are fitted again whenever the chart's plot area
// changes size, since the room depends on it.

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

class QBarCategoryAxis;
class QCategoryAxis;
class QChart;
class QChartView;
class QFont;
class QPieSeries;
class QValueAxis;

namespace norvatek {

// The room a label of `text` takes along an axis: its width for a horizontal axis, its height for a
// vertical one, the extent of the turned text for a horizontal axis whose labels are turned by `angle`
// degrees.
double labelExtent(const QString& text, const QFont& font, bool horizontal, double angle);

// The round step of ticks over [low, high] on an axis `length` pixels long whose labels (written with the
// step's decimals) each fit their room: the smallest of 1, 2 and 5 times a power of ten that does, or the
// whole range when none does.
struct TickStep {
    double step = 1.0;
    int decimals = 0;
};
TickStep fittingTickStep(double low, double high, double length, const QFont& font, bool horizontal,
                         double angle);

// Shows `chart` in the view in place of the chart it showed, which is deleted. The old chart leaves the
// scene at once with all its items: emptying a chart in place left its axes' items to a later deletion,
// and a painting in between put the old titles and labels on screen under the new ones, for good.
void replaceChart(QChartView* view, QChart* chart);

// Fits every value axis of the chart now and whenever its plot area changes.
void keepAxisLabelsWhole(QChart* chart);

// Labels `positions` of the chart's category axis over [low, high] with `labels`, keeping every n-th so
// that the kept ones have room, now and whenever the plot area changes.
void labelSomeCategories(QChart* chart, QCategoryAxis* axis, const std::vector<double>& positions,
                         const QStringList& labels, double low, double high);

// The box the chart draws a category axis label of `text` in, in `font`, unturned: the text and the room
// the chart keeps around it. Whether labels meet is judged on these boxes, as drawn in any font.
QSizeF categoryLabelBox(const QFont& font, const QString& text);

// Labels every one of `positions` of the chart's category axis over [low, high] with `labels`, now and
// whenever the plot area changes. Where they would run into each other, the labels are turned upright and
// set smaller, down to a least readable size, before any is left out; then every n-th is kept for the
// least n at which their boxes keep clear (from the first whose label stays within the plot's left edge,
// beyond which the value axis writes its lowest label), as large as they then may be.
void labelEveryCategory(QChart* chart, QCategoryAxis* axis, const std::vector<double>& positions,
                        const QStringList& labels, double low, double high);

// Widens both axes beyond the ranges they have now by the room a marker of `markerSize` pixels needs
// around a point at either end, now and whenever the plot area changes.
void keepMarkersInside(QChart* chart, QValueAxis* x, QValueAxis* y, double markerSize);

// Shows the categories' labels upright where each fits its share of the axis, turned by `angle` degrees
// where they do not, now and whenever the plot area changes.
void turnCategoryLabelsOnlyWhenCrowded(QChart* chart, QBarCategoryAxis* axis, double angle);

// Makes the view at least as tall as its chart needs to show the titles of its vertical axes and the
// lines of a legend beside the plot whole, whenever the chart is laid out again: the chart cuts a title
// longer than the plot's height ("Stock V...") and leaves out the legend's lines beyond its height. The
// view's least height only grows, so a scroll area around it brings the rest into view.
void keepTitlesAndLegendWhole(QChartView* view);

// Keeps every axis label and axis title the chart draws whole when the chart is small: where the chart
// cuts one short ("0.2...", "Sepal....", a title of dots), the axes' labels and titles are set smaller step
// by step, down to a least readable size, and an axis title that is cut even so is left out. The full
// sizes come back when the chart is resized. Checked after each layout of the chart.
void keepAxisTextsWhole(QChart* chart);

// Sizes the pie so that every slice's label, drawn outside it at the end of its arm, lies within the plot
// area, now and whenever the plot area changes: the chart does not draw a label that reaches beyond it.
void keepPieLabelsInside(QChart* chart, QPieSeries* pie);

}  // namespace norvatek
