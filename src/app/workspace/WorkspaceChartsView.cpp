#include "app/workspace/WorkspaceChartsView.h"

#include "app/shell/ChartAxes.h"
#include "app/shell/ListRows.h"
#include "app/shell/Notifications.h"
#include "app/workspace/DynamicStatisticsPane.h"
#include "platform/BackgroundWork.h"
#include "platform/NotificationCenter.h"
#include "platform/StatusLine.h"
#include "workspace/Messages.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QScopeGuard>
#include <QValueAxis>

#include <algorithm>

namespace norvatek {

namespace {

QChart* makeThemedChart(QChart::ChartTheme theme) {
    auto* chart = new QChart;
    chart->setTheme(theme);
    chart->legend()->hide();
    chart->setMargins(QMargins(10, 10, 10, 10));
    QFont font(QStringLiteral("Helvetica"), 12);
    font.setItalic(true);
    chart->setTitleFont(font);
    chart->setTitleBrush(Qt::white);
    return chart;
}

// The least size of a title still read without effort.
constexpr qreal kLeastTitlePoints = 7.0;

// Shows `title` as the chart's title, broken at its blanks into centred lines that each fit the chart's
// width wherever the whole is wider, now and whenever the chart is resized: a chart narrowed beside a wide
// table cut its title short ("Histogram of...") until the split was dragged back. A word wider than a line
// on its own ("Sepal.length.cm" on a chart narrowed further) sets the title smaller, down to the least size
// read without effort, and is cut only beyond that.
void setWrappingTitle(QChart* chart, const QString& title) {
    const QFont full = chart->titleFont();
    const auto fit = [chart, title, full] {
        qreal left = 0, top = 0, right = 0, bottom = 0;
        if (chart->layout()) chart->layout()->getContentsMargins(&left, &top, &right, &bottom);
        const qreal room =
            chart->size().width() - left - right - chart->margins().left() - chart->margins().right();
        // Judged on the boxes the chart draws its title in (as their widths are in any font), with the 4 px
        // it lays out around them.
        QFont font = full;
        const auto width = [&font](const QString& text) { return categoryLabelBox(font, text).width(); };
        const qreal lineRoom = room - 2 * 4;
        QString shown = title;
        if (room > 0 && width(title) > lineRoom) {
            const QStringList words = title.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const auto widest = [&] {
                qreal most = 0;
                for (const QString& word : words) most = std::max(most, width(word));
                return most;
            };
            while (font.pointSizeF() > kLeastTitlePoints && widest() > lineRoom)
                font.setPointSizeF(std::max(kLeastTitlePoints, font.pointSizeF() - 1));
            QStringList lines;
            for (const QString& word : words) {
                const QString longer = lines.isEmpty() ? QString() : lines.back() + QLatin1Char(' ') + word;
                if (!lines.isEmpty() && width(longer) <= lineRoom)
                    lines.back() = longer;
                else
                    lines.append(word);
            }
            if (lines.size() > 1) {
                for (QString& line : lines) line = line.toHtmlEscaped();
                shown = QStringLiteral("<div align=\"center\">%1</div>").arg(lines.join(QStringLiteral("<br>")));
            }
        }
        if (chart->titleFont() != font) chart->setTitleFont(font);
        if (chart->title() != shown) chart->setTitle(shown);
    };
    fit();
    QObject::connect(chart, &QGraphicsWidget::geometryChanged, chart, fit);
}

void styleAxis(QAbstractAxis* axis, int pointSize) {
    QFont font(QStringLiteral("Helvetica"), pointSize);
    font.setItalic(true);
    axis->setLabelsFont(font);
    axis->setLabelsBrush(Qt::gray);
    axis->setLinePen(QPen(Qt::gray, 1));
}

}  // namespace

WorkspaceChartsView::WorkspaceChartsView(DynamicStatisticsPane& pane, QWidget* parent)
    : QWidget(parent), m_pane(pane) {
    setObjectName(QStringLiteral("workspaceCharts"));
    m_x = new QComboBox(this);
    m_x->setObjectName(QStringLiteral("variablesPopup1"));
    m_y = new QComboBox(this);
    m_y->setObjectName(QStringLiteral("variablesPopup2"));
    m_scatterView = new QChartView(makeThemedChart(QChart::ChartThemeDark), this);
    m_scatterView->setObjectName(QStringLiteral("chartScattergramView"));
    m_scatterView->setRenderHint(QPainter::Antialiasing);
    m_histogramView = new QChartView(makeThemedChart(QChart::ChartThemeBlueCerulean), this);
    m_histogramView->setObjectName(QStringLiteral("chartHistogramView"));
    m_histogramView->setRenderHint(QPainter::Antialiasing);

    auto* popups = new QHBoxLayout;
    popups->addWidget(new QLabel(tr("X:"), this));
    popups->addWidget(m_x, 1);
    popups->addWidget(new QLabel(tr("Y:"), this));
    popups->addWidget(m_y, 1);
    auto* charts = new QHBoxLayout;
    charts->addWidget(m_scatterView, 1);
    charts->addWidget(m_histogramView, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(popups);
    layout->addLayout(charts, 1);

    const auto chosen = [this](ChoiceList& list, int index) {
        if (m_filling || index < 0) return;
        list.selected = static_cast<std::size_t>(index);
        refreshGraphs();
    };
    connect(m_x, &QComboBox::currentIndexChanged, this,
            [this, chosen](int i) { chosen(m_pane.controller().variablesPopup1(), i); });
    connect(m_y, &QComboBox::currentIndexChanged, this,
            [this, chosen](int i) { chosen(m_pane.controller().variablesPopup2(), i); });
    connect(&m_pane, &DynamicStatisticsPane::statisticsShown, this,
            &WorkspaceChartsView::refreshWhenVariablesChanged);
    platform::NotificationCenter::defaultCenter().addObserver(this, notifications::kDataDidChange,
                                                              [this](const platform::Notification&) {
                                                                  if (isVisible()) refreshGraphs();
                                                              });
    platform::NotificationCenter::defaultCenter().addObserver(this, notifications::kRowsEdited,
                                                              [this](const platform::Notification&) {
                                                                  if (isVisible()) refreshGraphs();
                                                              });
}

WorkspaceChartsView::~WorkspaceChartsView() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void WorkspaceChartsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshGraphs();
}

void WorkspaceChartsView::refreshWhenVariablesChanged() {
    if (m_refreshPending) return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refreshPending = false;
            if (!isVisible()) return;  // showing the view draws it
            auto& controller = m_pane.controller();
            const auto x = controller.variablesPopup1().selectedItem();
            const auto y = controller.variablesPopup2().selectedItem();
            const auto h = controller.comboHistVariables().selectedItem();
            if (!x || !y || !h) return;
            if (m_drawn && *m_drawn == std::array<std::string, 3>{*x, *y, *h}) return;
            refreshGraphs();
        },
        Qt::QueuedConnection);
}

void WorkspaceChartsView::fillPopups() {
    m_filling = true;
    auto& controller = m_pane.controller();
    for (auto [combo, list] :
         {std::pair{m_x, &controller.variablesPopup1()}, std::pair{m_y, &controller.variablesPopup2()}}) {
        QStringList items;
        for (const auto& item : list->items) items << QString::fromStdString(item);
        showRows(combo, items);
        if (list->selected) combo->setCurrentIndex(static_cast<int>(*list->selected));
    }
    m_filling = false;
}

void WorkspaceChartsView::refreshGraphs() {
    // The charts are computed off the interface thread, which meanwhile goes on with its events: one of
    // them asking for the charts again is answered when this drawing is done, never beside it.
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    m_refreshing = true;
    const auto done = qScopeGuard([this] { m_refreshing = false; });
    do {
        m_refreshAgain = false;
        drawCharts();
    } while (m_refreshAgain);
}

void WorkspaceChartsView::drawCharts() {
    fillPopups();
    auto& controller = m_pane.controller();
    const auto x = controller.variablesPopup1().selectedItem();
    const auto y = controller.variablesPopup2().selectedItem();
    const auto h = controller.comboHistVariables().selectedItem();
    bool updated = false;
    if (x && y && h && controller.datasetLoaded()) {
        try {
            // A million rows take a second: the status line says so, and the stop button ends it.
            const platform::StopScope running;
            const platform::PassingStatus status(workspacemsg::kDrawingCharts);
            const RowTable& rows = controller.modelData();
            rows.prepareColumns({*x, *y, *h});
            platform::runOffInterfaceThread([&] { updated = m_data.updateCharts(rows, *x, *y, *h); });
        } catch (const platform::StopRequestedError& stopped) {
            platform::clearMessage(stopped.what());
            updated = false;
        }
    }
    // A chart shows the current dataset or nothing: a dataset with no variable to plot, or whose update
    // failed (after its alert) or was stopped, leaves both charts empty rather than showing the dataset
    // before.
    if (!updated) {
        clearCharts();
        return;
    }
    drawScattergram(QString::fromStdString(*x), QString::fromStdString(*y));
    drawHistogram(QString::fromStdString(*h));
    m_drawn = std::array<std::string, 3>{*x, *y, *h};
}

void WorkspaceChartsView::clearCharts() {
    replaceChart(m_scatterView, makeThemedChart(QChart::ChartThemeDark));
    replaceChart(m_histogramView, makeThemedChart(QChart::ChartThemeBlueCerulean));
    m_drawn.reset();
}

void WorkspaceChartsView::drawScattergram(const QString& xName, const QString& yName) {
    QChart* chart = makeThemedChart(QChart::ChartThemeDark);
    replaceChart(m_scatterView, chart);
    setWrappingTitle(chart, tr("Variables Scattergram"));
    auto* xAxis = new QValueAxis;
    auto* yAxis = new QValueAxis;
    // The ranges are shown in single precision.
    xAxis->setRange(static_cast<float>(m_data.scatterValueXMin), static_cast<float>(m_data.scatterValueXMax));
    yAxis->setRange(static_cast<float>(m_data.scatterValueYMin), static_cast<float>(m_data.scatterValueYMax));
    xAxis->setMinorTickCount(5);
    yAxis->setMinorTickCount(5);
    xAxis->setLabelsAngle(-45);
    xAxis->setTitleText(xName);
    yAxis->setTitleText(yName);
    for (auto* axis : {static_cast<QAbstractAxis*>(xAxis), static_cast<QAbstractAxis*>(yAxis)})
        styleAxis(axis, 11);
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    // Where the points crowd shows as bright yellow, where they are few as dim yellow: one series per
    // level of crowding, the faint ones first so that the stronger markers lie on top of them. The markers of
    // a line series without its line are painted by one item; a scatter series makes an item per point, which
    // takes minutes for a hundred thousand of them.
    std::vector<QList<QPointF>> levels(WorkspaceChartData::kDensityLevels);
    for (std::size_t i = 0; i < m_data.drawnScattergram.size(); ++i) {
        const auto [px, py] = m_data.drawnScattergram[i];
        levels[static_cast<std::size_t>(m_data.densityLevel(i))].append(QPointF(px, py));
    }
    for (int level = 0; level < WorkspaceChartData::kDensityLevels; ++level) {
        if (levels[static_cast<std::size_t>(level)].isEmpty()) continue;
        auto* series = new QLineSeries;
        series->setObjectName(QStringLiteral("Scattergram"));
        const auto strength = static_cast<float>(WorkspaceChartData::levelStrength(level));
        const QColor colour = QColor::fromRgbF(strength, strength, 0.0F);
        QPen noLine(colour);
        noLine.setStyle(Qt::NoPen);
        series->setPen(noLine);
        series->setColor(colour);
        series->setPointsVisible(true);
        series->setMarkerSize(m_data.markerSize());
        series->replace(levels[static_cast<std::size_t>(level)]);
        chart->addSeries(series);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    }
    // Beyond the outermost points by half a marker and more: points at the ends were cut in half.
    keepMarkersInside(chart, xAxis, yAxis, m_data.markerSize());
    keepAxisLabelsWhole(chart);
    // Beside a wide table the chart is narrow: its axes' texts are set smaller rather than cut.
    keepAxisTextsWhole(chart);
}

void WorkspaceChartsView::drawHistogram(const QString& h) {
    QChart* chart = makeThemedChart(QChart::ChartThemeBlueCerulean);
    replaceChart(m_histogramView, chart);
    setWrappingTitle(chart, tr("Histogram of %1").arg(h));
    auto* set = new QBarSet(h);
    set->setColor(Qt::yellow);
    for (const auto& bar : m_data.dataForHistogram) set->append(bar.second);
    set->setLabelColor(Qt::lightGray);
    auto* series = new QBarSeries;
    series->setObjectName(h);
    series->append(set);
    series->setBarWidth(0.5);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPrecision(2);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart->addSeries(series);
    // One label per bar, at its position, turned like the scattergram's.
    auto* xAxis = new QCategoryAxis;
    xAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const double last = std::max(0.5, m_data.numberOfPoints - 0.5);
    xAxis->setRange(-0.5, last);
    xAxis->setLabelsAngle(-45);
    xAxis->setTitleText(h);
    auto* yAxis = new QValueAxis;
    // The frequency axis follows the largest bar, with room for its value above it.
    yAxis->setRange(0, m_data.histogramAxisTop());
    yAxis->setTitleText(tr("Frequency"));
    styleAxis(xAxis, 12);
    styleAxis(yAxis, 12);
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    series->attachAxis(xAxis);
    series->attachAxis(yAxis);
    std::vector<double> positions;
    QStringList labels;
    for (std::size_t i = 0; i < m_data.histogramLabels.size(); ++i) {
        positions.push_back(static_cast<double>(i));
        labels << QString::fromStdString(m_data.histogramLabels[i]);
    }
    // Every bar keeps its label: turned upright and set smaller where they would crowd.
    labelEveryCategory(chart, xAxis, positions, labels, -0.5, last);
    keepAxisLabelsWhole(chart);
    keepAxisTextsWhole(chart);
    // A bar's value is written above it only when the bar is as wide as the value.
    const auto showValuesThatFit = [series, chart, count = std::max(1.0, m_data.numberOfPoints)] {
        const double barPixels = chart->plotArea().width() / count * series->barWidth();
        const QFontMetricsF metrics(series->barSets().isEmpty() ? QFont()
                                                                : series->barSets().front()->labelFont());
        series->setLabelsVisible(barPixels >= metrics.horizontalAdvance(QStringLiteral("0.00")) + 2.0);
    };
    showValuesThatFit();
    connect(chart, &QChart::plotAreaChanged, series, showValuesThatFit);
}

}  // namespace norvatek
