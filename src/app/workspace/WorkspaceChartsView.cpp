#include "app/workspace/WorkspaceChartsView.h"

#include "app/shell/Notifications.h"
#include "app/workspace/DynamicStatisticsPane.h"
#include "platform/NotificationCenter.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>

namespace norvatek {

namespace {

QChart* makeChart(QChart::ChartTheme theme) {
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
    m_scatterView = new QChartView(makeChart(QChart::ChartThemeDark), this);
    m_scatterView->setObjectName(QStringLiteral("chartScattergramView"));
    m_scatterView->setRenderHint(QPainter::Antialiasing);
    m_histogramView = new QChartView(makeChart(QChart::ChartThemeBlueCerulean), this);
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
    connect(m_pane.histogramVariables(), &QComboBox::currentIndexChanged, this, [this] { refreshGraphs(); });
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

void WorkspaceChartsView::fillPopups() {
    m_filling = true;
    auto& controller = m_pane.controller();
    for (auto [combo, list] :
         {std::pair{m_x, &controller.variablesPopup1()}, std::pair{m_y, &controller.variablesPopup2()}}) {
        combo->clear();
        for (const auto& item : list->items) combo->addItem(QString::fromStdString(item));
        if (list->selected) combo->setCurrentIndex(static_cast<int>(*list->selected));
    }
    m_filling = false;
}

void WorkspaceChartsView::refreshGraphs() {
    fillPopups();
    auto& controller = m_pane.controller();
    const auto x = controller.variablesPopup1().selectedItem();
    const auto y = controller.variablesPopup2().selectedItem();
    const auto h = controller.comboHistVariables().selectedItem();
    if (!x || !y || !h || !controller.datasetLoaded()) return;
    // A failed update keeps the previous charts.
    if (!m_data.updateCharts(controller.modelData(), *x, *y, *h)) return;
    drawScattergram(QString::fromStdString(*x), QString::fromStdString(*y));
    drawHistogram(QString::fromStdString(*h));
}

void WorkspaceChartsView::drawScattergram(const QString& xName, const QString& yName) {
    QChart* chart = m_scatterView->chart();
    chart->removeAllSeries();
    for (auto* axis : chart->axes()) chart->removeAxis(axis), delete axis;
    chart->setTitle(tr("Variables Scattergram"));
    // The markers of a line series without its line are painted by one item; a scatter series makes an
    // item per point, which takes minutes for a hundred thousand of them.
    auto* series = new QLineSeries;
    series->setObjectName(QStringLiteral("Scattergram"));
    QPen noLine(Qt::yellow);
    noLine.setStyle(Qt::NoPen);
    series->setPen(noLine);
    series->setColor(Qt::yellow);
    series->setPointsVisible(true);
    series->setMarkerSize(6);
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(m_data.drawnScattergram.size()));
    for (const auto& [px, py] : m_data.drawnScattergram) points.append(QPointF(px, py));
    series->replace(points);
    chart->addSeries(series);
    auto* xAxis = new QValueAxis;
    auto* yAxis = new QValueAxis;
    // The ranges are shown in single precision.
    xAxis->setRange(static_cast<float>(m_data.scatterValueXMin), static_cast<float>(m_data.scatterValueXMax));
    yAxis->setRange(static_cast<float>(m_data.scatterValueYMin), static_cast<float>(m_data.scatterValueYMax));
    xAxis->setTickCount(6);
    yAxis->setTickCount(6);
    xAxis->setMinorTickCount(5);
    yAxis->setMinorTickCount(5);
    xAxis->setLabelsAngle(-45);
    xAxis->setTitleText(xName);
    yAxis->setTitleText(yName);
    for (auto* axis : {static_cast<QAbstractAxis*>(xAxis), static_cast<QAbstractAxis*>(yAxis)})
        styleAxis(axis, 11);
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    series->attachAxis(xAxis);
    series->attachAxis(yAxis);
}

void WorkspaceChartsView::drawHistogram(const QString& h) {
    QChart* chart = m_histogramView->chart();
    chart->removeAllSeries();
    for (auto* axis : chart->axes()) chart->removeAxis(axis), delete axis;
    chart->setTitle(tr("Histogram of %1").arg(h));
    auto* set = new QBarSet(h);
    set->setColor(Qt::yellow);
    for (const auto& bar : m_data.dataForHistogram) set->append(bar.second);
    set->setLabelColor(Qt::lightGray);
    auto* series = new QBarSeries;
    series->setObjectName(h);
    series->append(set);
    series->setBarWidth(0.5);
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPrecision(2);
    chart->addSeries(series);
    // One label per bar, at its position, rotated like the scattergram's.
    auto* xAxis = new QCategoryAxis;
    xAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    xAxis->setRange(-0.5, std::max(0.5, m_data.numberOfPoints - 0.5));
    for (std::size_t i = 0; i < m_data.histogramLabels.size(); ++i)
        xAxis->append(QString::fromStdString(m_data.histogramLabels[i]), static_cast<double>(i));
    xAxis->setLabelsAngle(-45);
    xAxis->setTitleText(h);
    auto* yAxis = new QValueAxis;
    yAxis->setRange(0, 1);
    yAxis->setTickCount(6);
    yAxis->setTitleText(tr("Frequency"));
    styleAxis(xAxis, 12);
    styleAxis(yAxis, 12);
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    series->attachAxis(xAxis);
    series->attachAxis(yAxis);
}

}  // namespace norvatek
