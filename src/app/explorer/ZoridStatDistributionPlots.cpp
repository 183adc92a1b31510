// The explorer's charts: for a continuous distribution a density and a cumulative line chart, for a
// discrete one a mass and a cumulative bar chart. Each chart repeats its plot in red inside [low, high]
// so that the interval appears shaded. The pane is the data source of all eight plots.
#include "app/explorer/ZoridStatDistributionPreferences.h"
#include "app/shell/ChartAxes.h"
#include "explorerwindows/ExplorerPlots.h"
#include "explorerwindows/Messages.h"
#include "platform/NumberText.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineEdit>
#include <QLineSeries>
#include <QLinearGradient>
#include <QPropertyAnimation>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace norvatek {
namespace {

// An interval field's number as the compute action took it (it refuses other text); 0 for other text.
double fieldNumber(const QLineEdit* field) {
    return platform::readNumber(field->text().toStdString(), platform::NumberRule::Whole).value_or(0.0);
}

// A gradient from `colour` to transparent, downwards.
QBrush fadingBrush(const QColor& colour) {
    QLinearGradient gradient(0.0, 0.0, 0.0, 1.0);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0.0, colour);
    QColor clear = colour;
    clear.setAlphaF(0.0);
    gradient.setColorAt(1.0, clear);
    return QBrush(gradient);
}

struct GraphSpec {
    const char* title;
    const char* yTitle;
    const char* greenPlot;
    const char* redPlot;
    QColor greenFill;
};

// Bars are 0.5 wide, offset -0.25 from their location, on the base 0.
constexpr double kBarWidth = 0.5;
constexpr double kBarOffset = -0.25;

void fadeIn(QAreaSeries* plot) {
    plot->setOpacity(0.0);
    auto* animation = new QPropertyAnimation(plot, "opacity", plot);
    animation->setObjectName(QStringLiteral("animateOpacity"));
    animation->setDuration(1000);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace

QWidget* ZoridStatDistributionPreferences::buildCharts() {
    m_plotTabView = new QTabWidget(this);
    m_plotTabView->setObjectName(QStringLiteral("plotTabView"));
    for (ChartFamily* family : {&m_continuous, &m_discrete}) {
        const bool discrete = family == &m_discrete;
        auto* page = new QWidget(m_plotTabView);
        page->setObjectName(discrete ? QStringLiteral("Discrete") : QStringLiteral("Continuous"));
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        family->bars = discrete;
        family->densityHost = new QChartView(page);
        family->cumulativeHost = new QChartView(page);
        family->densityHost->setObjectName(discrete ? QStringLiteral("pmfPlotLayer")
                                                    : QStringLiteral("pdfPlotLayer"));
        family->cumulativeHost->setObjectName(discrete ? QStringLiteral("cmfPlotLayer")
                                                       : QStringLiteral("cdfPlotLayer"));
        for (QChartView* host : {family->densityHost, family->cumulativeHost}) {
            host->setRenderHint(QPainter::Antialiasing);
            host->setMinimumSize(320, 200);
            layout->addWidget(host);
        }
        m_plotTabView->addTab(page, page->objectName());
    }
    return m_plotTabView;
}

void ZoridStatDistributionPreferences::buildGraphs(ChartFamily& family) {
    using namespace explorermsg;
    const GraphSpec specs[2] = {
        family.bars ? GraphSpec{kMassDensity, kProbabilityDensity, "MassDensity", "MassDensityUnderCurve",
                                QColor::fromRgbF(0, 1, 0, 0.8)}
                    : GraphSpec{kProbabilityDensity, kProbabilityDensity, "ProbabilityDensity",
                                "DensityUnderCurve", QColor::fromRgbF(0.3, 1.0, 0.3, 0.8)},
        family.bars ? GraphSpec{kCumulativeMass, kCumulativeDensity, "CumulativeMassDensity",
                                "CumulativeMassDensityUnderCurve", QColor::fromRgbF(0.3, 1.0, 0.3, 0.8)}
                    : GraphSpec{kCumulativeDensity, kCumulativeDensity, "CumulativeDensity",
                                "CumulativeDensityUnderCurve", QColor::fromRgbF(0.3, 1.0, 0.3, 0.8)},
    };
    QChartView* hosts[2] = {family.densityHost, family.cumulativeHost};
    QChart** graphs[2] = {&family.densityGraph, &family.cumulativeGraph};
    for (int g = 0; g < 2; ++g) {
        const GraphSpec& spec = specs[g];
        auto* graph = new QChart;
        graph->setTheme(QChart::ChartThemeDark);
        graph->setMargins(QMargins(10, 10, 10, 10));
        graph->setTitle(QString::fromLatin1(spec.title));
        graph->setTitleBrush(QBrush(Qt::yellow));
        QFont titleFont = graph->titleFont();
        titleFont.setPointSizeF(13);
        graph->setTitleFont(titleFont);
        graph->legend()->hide();
        graph->setAnimationOptions(QChart::NoAnimation);

        auto* xAxis = new QCategoryAxis(graph);
        xAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        auto* yAxis = new QValueAxis(graph);
        graph->addAxis(xAxis, Qt::AlignBottom);
        graph->addAxis(yAxis, Qt::AlignLeft);
        yAxis->setTitleText(QString::fromLatin1(spec.yTitle));

        for (const bool red : {false, true}) {
            auto* upper = new QLineSeries(graph);
            auto* lower = new QLineSeries(graph);
            auto* plot = new QAreaSeries(upper, lower);
            const QString identifier = QString::fromLatin1(red ? spec.redPlot : spec.greenPlot);
            plot->setName(identifier);
            plot->setObjectName(identifier);
            const QColor colour =
                family.bars ? (red ? QColor::fromRgbF(1, 0, 0, 0.8) : QColor::fromRgbF(0, 1, 0, 0.8))
                            : (red ? QColor::fromRgbF(1, 0, 0, 1) : QColor::fromRgbF(0, 1, 0, 1));
            QPen pen(colour, 1.0);
            if (!family.bars && !red) {
                pen.setDashPattern({5.0, 5.0});
            } else if (!family.bars) {
                pen.setMiterLimit(1.0);
            }
            plot->setPen(pen);
            plot->setBrush(fadingBrush(
                red ? (family.bars ? QColor::fromRgbF(1, 0, 0, 0.8) : QColor::fromRgbF(1.0, 0.3, 0.3, 0.8))
                    : spec.greenFill));
            graph->addSeries(plot);  // the green plot first, so the red one is drawn over it
            plot->attachAxis(xAxis);
            plot->attachAxis(yAxis);
            if (!red) fadeIn(plot);
            m_plots[identifier] = plot;
        }
        // The points are thinned to the plot's pixels: drawn again when it becomes wider or narrower.
        connect(graph, &QChart::plotAreaChanged, this,
                [this, graph, width = std::make_shared<int>(0)](const QRectF& area) {
                    const int pixels = static_cast<int>(area.width());
                    if (pixels == *width) return;
                    *width = pixels;
                    reloadGraph(graph);
                });
        // The view hands back (and no longer owns) the chart it showed before, its own default one the
        // first time.
        QChart* previous = hosts[g]->chart();
        hosts[g]->setChart(graph);
        if (previous && previous != graph) delete previous;
        // The user moves the plotted ranges by dragging out a rectangle; a right click zooms back out.
        hosts[g]->setRubberBand(QChartView::RectangleRubberBand);
        *graphs[g] = graph;
    }
}

void ZoridStatDistributionPreferences::plotDensityFunction() {
    if (m_defaultPDFChartInit) {
        buildGraphs(m_continuous);
        m_defaultPDFChartInit = false;
    }
    drawFamily(m_continuous);
}

void ZoridStatDistributionPreferences::plotMassFunction() {
    if (m_defaultPMFChartInit) {
        buildGraphs(m_discrete);
        m_defaultPMFChartInit = false;
    }
    drawFamily(m_discrete);
}

void ZoridStatDistributionPreferences::setMinMaxPlot() {
    // Without a finite point the previous range is kept (there is nothing to fit).
    if (const auto range = explorer::densityYRange(m_zoridStatDistributions->pointsForProbabilityDensity())) {
        m_minYPlot = range->low;
        m_maxYPlot = range->high;
    }
}

void ZoridStatDistributionPreferences::drawFamily(ChartFamily& family) {
    setMinMaxPlot();
    setAxes(family.densityGraph, false, family.bars);
    setAxes(family.cumulativeGraph, true, family.bars);
    reloadGraph(family.cumulativeGraph);
    reloadGraph(family.densityGraph);
}

void ZoridStatDistributionPreferences::setAxes(QChart* graph, bool cumulative, bool bars) {
    const auto horizontal = graph->axes(Qt::Horizontal);
    const auto vertical = graph->axes(Qt::Vertical);
    if (horizontal.isEmpty() || vertical.isEmpty()) return;
    auto* xAxis = static_cast<QCategoryAxis*>(horizontal.first());
    auto* yAxis = static_cast<QValueAxis*>(vertical.first());

    QFont labelFont(QStringLiteral("Helvetica"), 9);
    labelFont.setItalic(true);
    const QBrush white(Qt::white);
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(xAxis), static_cast<QAbstractAxis*>(yAxis)}) {
        axis->setLabelsFont(labelFont);
        axis->setLabelsBrush(white);
        axis->setTitleBrush(white);
    }

    // x: labels at whole numbers, a bounded count of them however wide the range, and of those as many
    // as have room to show whole.
    const double span = m_maxXPlot - m_minXPlot;
    // The bars of the first and last values show whole (the last was drawn in half).
    const double xLow = bars ? m_minXPlot + kBarOffset : m_minXPlot;
    const double xHigh = bars ? std::max(m_maxXPlot, m_minXPlot) + kBarOffset + kBarWidth
                              : (span > 0 ? m_maxXPlot : m_minXPlot + 1);
    xAxis->setStartValue(xLow);
    xAxis->setRange(xLow, xHigh);
    xAxis->setLabelsAngle(45);
    std::vector<double> wholes = axisWholeNumbers(m_minXPlot, m_maxXPlot);
    QStringList labels;
    for (const double whole : wholes) labels << QString::number(whole, 'f', 0);
    labelSomeCategories(graph, xAxis, wholes, labels, xLow, xHigh);
    xAxis->setTitleText(QString::fromLatin1(explorermsg::kVariableX));
    xAxis->setLinePen(QPen(Qt::gray, 1));
    xAxis->setGridLineVisible(false);
    xAxis->setMinorGridLineVisible(false);

    // y: five major intervals with five minor ticks each.
    const double yLow = m_minYPlot;
    const double yHigh =
        cumulative ? m_minYPlot + 1.0 : (m_maxYPlot > m_minYPlot ? m_maxYPlot : m_minYPlot + 1.0);
    yAxis->setRange(yLow, yHigh);
    yAxis->setTickCount(6);
    yAxis->setMinorTickCount(5);
    keepAxisLabelsWhole(graph);
}

int ZoridStatDistributionPreferences::numberOfRecordsForPlot(const QString&) const {
    return static_cast<int>(m_zoridStatDistributions->pointsForProbabilityDensity().size());
}

double ZoridStatDistributionPreferences::numberForPlot(const QString& identifier, int field,
                                                       int recordIndex) {
    const explorer::PlotKind* kind = explorer::plotKindNamed(identifier.toStdString());
    const double previous = m_coordinatePoint.value_or(std::numeric_limits<double>::quiet_NaN());
    if (!kind) return previous;
    const auto& points = kind->cumulative ? m_zoridStatDistributions->pointsForCumulativeDensity()
                                          : m_zoridStatDistributions->pointsForProbabilityDensity();
    const double low = kind->underCurve ? fieldNumber(m_variableLowerText) : 0.0;
    const double high = kind->underCurve ? fieldNumber(m_variableUpperText) : 0.0;
    const std::optional<double> answer = explorer::plotValue(*kind, points, field, recordIndex, low, high);
    if (!answer) return previous;
    m_coordinatePoint = *answer;
    return *answer;
}

QList<QPointF> ZoridStatDistributionPreferences::drawnPoints(const std::vector<QPointF>& records, bool bars,
                                                             std::size_t groups) {
    // More records than the plot has pixels across are drawn in groups of neighbours, one group a pixel:
    // as many bars or line points again would take seconds to paint and show nothing more.
    groups = std::clamp<std::size_t>(groups, 1, kMostDrawnGroups);
    const std::size_t group = std::max<std::size_t>(1, (records.size() + groups - 1) / groups);
    QList<QPointF> upper;
    upper.reserve(static_cast<qsizetype>(bars ? 4 * groups : 2 * groups));
    for (std::size_t first = 0; first < records.size(); first += group) {
        const std::size_t end = std::min(records.size(), first + group);
        const auto begin = records.begin();
        const auto [lowest, highest] = std::minmax_element(
            begin + static_cast<std::ptrdiff_t>(first), begin + static_cast<std::ptrdiff_t>(end),
            [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
        if (bars) {
            // One bar over the group, as high as its highest record.
            const double left = records[first].x() + kBarOffset;
            const double right = records[end - 1].x() + kBarOffset + kBarWidth;
            const double y = highest->y();
            upper << QPointF(left, 0.0) << QPointF(left, y) << QPointF(right, y) << QPointF(right, 0.0);
        } else if (group == 1) {
            upper << *lowest;
        } else {
            // The line through the group's lowest and highest value, in the order of x.
            if (lowest->x() <= highest->x())
                upper << *lowest << *highest;
            else
                upper << *highest << *lowest;
        }
    }
    return upper;
}

void ZoridStatDistributionPreferences::reloadGraph(QChart* graph) {
    if (!graph) return;
    const bool bars = graph == m_pmfGraph || graph == m_cmfGraph;
    // One group of records a pixel of the plot; before the graph is laid out, the most groups.
    const double pixels = graph->plotArea().width();
    const std::size_t groups = pixels >= 1.0 ? static_cast<std::size_t>(pixels) : kMostDrawnGroups;
    // The interval is read once for the whole reload, as the data source reads it for each record.
    const double low = fieldNumber(m_variableLowerText), high = fieldNumber(m_variableUpperText);
    for (QAbstractSeries* series : graph->series()) {
        auto* plot = qobject_cast<QAreaSeries*>(series);
        if (!plot) continue;
        const explorer::PlotKind* kind = explorer::plotKindNamed(plot->name().toStdString());
        if (!kind) continue;
        const auto& points = kind->cumulative ? m_zoridStatDistributions->pointsForCumulativeDensity()
                                              : m_zoridStatDistributions->pointsForProbabilityDensity();
        const int records = numberOfRecordsForPlot(plot->name());
        std::vector<QPointF> answered;
        answered.reserve(static_cast<std::size_t>(std::max(records, 0)));
        for (int r = 0; r < records; ++r) {
            const auto x = explorer::plotValue(*kind, points, 0, r, low, high);
            const auto y = explorer::plotValue(*kind, points, 1, r, low, high);
            if (!x || !y) continue;
            m_coordinatePoint = *y;
            if (std::isfinite(*x) && std::isfinite(*y)) answered.emplace_back(*x, *y);
        }
        const QList<QPointF> upper = drawnPoints(answered, bars, groups);
        QList<QPointF> base;
        if (!upper.isEmpty()) base << QPointF(upper.first().x(), 0.0) << QPointF(upper.last().x(), 0.0);
        plot->upperSeries()->replace(upper);
        plot->lowerSeries()->replace(base);
    }
}

QAreaSeries* ZoridStatDistributionPreferences::plot(const QString& identifier) const {
    const auto found = m_plots.find(identifier);
    return found == m_plots.end() ? nullptr : found->second;
}

QStringList ZoridStatDistributionPreferences::xAxisLabels(const QChart* graph) {
    if (!graph) return {};
    const auto horizontal = graph->axes(Qt::Horizontal);
    if (horizontal.isEmpty()) return {};
    auto* axis = qobject_cast<QCategoryAxis*>(horizontal.first());
    return axis ? axis->categoriesLabels() : QStringList();
}

}  // namespace norvatek
