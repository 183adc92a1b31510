/*
 * Draws traded volumes as bars and a line in one Qt chart, and provides a text object that
 * measures and paints its own text. timerFired() and updateCharts() each let m_data prepare its
 * values first, then have draw() build the series and axes from them. TextObject shares no state
 * with the chart.
 */
#include "app/workspace/VolumeBarChartView.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace norvatek {

VolumeBarChartView::VolumeBarChartView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("volumeBarChartView"));
    m_chartView = new QChartView(new QChart, this);
    m_chartView->setObjectName(QStringLiteral("chartView"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_chartView);
}

// draw() refills this one chart instead of replacing it, so the pointer stays valid across
// redraws.
QChart* VolumeBarChartView::chart() const {
    return m_chartView->chart();
}

void VolumeBarChartView::timerFired() {
    m_data.timerFired();
    draw();
}

void VolumeBarChartView::updateCharts() {
    m_data.updateCharts();
    draw();
}

void VolumeBarChartView::draw() {
    QChart* chart = m_chartView->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) chart->removeAxis(axis);
    // Setting a theme overwrites the chart's title font and brush, so it has to come before they
    // are styled.
    chart->setTheme(QChart::ChartThemeDark);
    chart->setBackgroundRoundness(0);
    chart->setMargins({70, 20, 20, 80});
    chart->setTitle(tr("Volume Traded"));
    QFont titleFont = chart->titleFont();
    titleFont.setPointSize(16);
    chart->setTitleFont(titleFont);
    chart->setTitleBrush(Qt::gray);
    chart->legend()->hide();

    using Plot = VolumeChartData::Plot;
    const std::size_t count = m_data.numberOfRecordsForPlot();
    auto* bars = new QBarSet(tr("Volume Bar Plot"));
    bars->setColor(Qt::darkGray);
    auto* line = new QLineSeries;
    line->setName(tr("Volume Line Plot"));
    double top = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double height = m_data.numberForPlot(Plot::Bars, 1, i).value_or(0.0);
        *bars << height;
        const double x = m_data.numberForPlot(Plot::Line, 0, i).value_or(0.0);
        const double y = m_data.numberForPlot(Plot::Line, 1, i).value_or(0.0);
        line->append(x, y);
        // Covers both plots: bars up to 200 and a line up to 250 give 250, and so an axis up to
        // 275 for quote records.
        top = std::max({top, height, y});
    }
    auto* barSeries = new QBarSeries;
    barSeries->append(bars);
    chart->addSeries(barSeries);
    QPen pen(Qt::green);
    pen.setWidth(3);
    pen.setDashPattern({5, 5});
    line->setPen(pen);
    chart->addSeries(line);

    // The x axis: one label per bar, the trade date where there is one.
    auto* x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Bar i is centred on i, so the range reaches half a unit beyond both ends: three bars give
    // -0.5 to 2.5. With no records the max keeps it at -0.5 to 0.5.
    x->setRange(-0.5, std::max<double>(static_cast<double>(count), 1.0) - 0.5);
    x->setLabelsAngle(-45);
    x->setTitleText(tr("Trade Date"));
    x->setLineVisible(false);
    x->setGridLineVisible(false);
    const auto& dates = m_data.keyTempSorted();
    const bool quotes = !VolumeChartData::demonstration();
    // Up to 20 bars are labelled one by one; 21 bars get labels at 0, 5, 10, 15 and 20.
    const std::size_t step = count > 20 ? 5 : 1;
    for (std::size_t i = 0; i < count; i += step) {
        const QString label = quotes && i < dates.size() ? QString::fromStdString(dates[i]) : QString::number(i);
        x->append(label, static_cast<double>(i));
    }
    auto* y = new QValueAxis;
    // The demonstration chart keeps its fixed scale; quote records set it by their largest volume.
    y->setRange(0, quotes ? top * 1.1 : 300.0);
    y->setTitleText(tr("Volume"));
    y->setLineVisible(false);
    y->setGridLineVisible(false);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // attachAxis() needs the series and the axis to be in the chart already. Bars and line share
    // both axes, so they are drawn to one scale.
    barSeries->attachAxis(y);
    line->attachAxis(x);
    line->attachAxis(y);
    barSeries->attachAxis(x);
}

TextObject::TextObject(QRectF rect) : m_textRect(rect), m_text(QStringLiteral("Descriptive Statistics and Tests")) {
    m_font.setPointSize(12);
}

void TextObject::setText(const QString& text) {
    m_text = text;
    // Flags of 0 ask for no word wrap, so only line breaks in the text start a new line. Drawing
    // uses the same font and flags, so the rectangle measured here matches the painted text.
    const QSizeF size = QFontMetricsF(m_font).boundingRect(QRectF(0, 0, 1e6, 1e6), 0, text).size();
    m_textRect.setSize(size);
}

void TextObject::renderIntoCurrentContext(QPainter& painter) const {
    painter.save();
    painter.setFont(m_font);
    painter.drawText(m_textRect, 0, m_text);
    painter.restore();
}

}  // namespace norvatek
