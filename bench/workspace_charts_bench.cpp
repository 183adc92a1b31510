// The workspace's scattergram of 10^6 rows: the chart data (ranges, histogram, the drawn points) and the
// drawing of the chart into an image under the offscreen platform, as the charts view draws it.

#include "workspace/WorkspaceChartData.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <memory>
#include <random>
#include <string>

namespace {

using namespace norvatek;

// The argument count and array are static because QApplication keeps referring to them for as long
// as it lives.
QApplication& application() {
    static int argc = 1;
    static char name[] = "workspace_charts_bench";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app = [] {
        // Qt picks its platform plugin while the application is constructed, so the variable has
        // to be set first.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QApplication>(argc, argv);
    }();
    return *app;
}

// Built on the first call and then shared by both benchmarks; the fixed seed repeats the same rows
// from run to run.
const RowTable& millionRows() {
    static const RowTable rows = [] {
        RowTable t({"x", "y", "h"});
        std::mt19937_64 generator(7);
        std::normal_distribution<double> normal;
        t.reserve(1000000);
        for (int i = 0; i < 1000000; ++i) {
            const double x = normal(generator);
            // The y cell is x plus independent noise of equal spread, a correlation near 0.71.
            // Braces evaluate left to right, so y draws before h.
            t.appendRow({std::to_string(x), std::to_string(x + normal(generator)), std::to_string(normal(generator))});
        }
        return t;
    }();
    return rows;
}

void BM_ScattergramData(benchmark::State& state) {
    const RowTable& rows = millionRows();
    for (auto _ : state) {
        // A new object each pass, so no pass starts from an earlier one's results.
        WorkspaceChartData data;
        benchmark::DoNotOptimize(data.updateCharts(rows, "x", "y", "h"));
        state.counters["drawn"] = static_cast<double>(data.drawnScattergram.size());
    }
}
BENCHMARK(BM_ScattergramData)->Unit(benchmark::kMillisecond);

void BM_ScattergramDrawn(benchmark::State& state) {
    // QChartView is a widget, so the application must exist before the loop creates one.
    application();
    WorkspaceChartData data;
    data.updateCharts(millionRows(), "x", "y", "h");
    for (auto _ : state) {
        QChartView view;
        view.resize(640, 420);
        // Created without a parent; addSeries hands it to the chart, which deletes it with the
        // view at the end of the pass.
        auto* series = new QLineSeries;
        QPen noLine(Qt::yellow);
        noLine.setStyle(Qt::NoPen);
        series->setPen(noLine);
        series->setPointsVisible(true);
        series->setMarkerSize(6);
        QList<QPointF> points;
        for (const auto& [x, y] : data.drawnScattergram) points.append(QPointF(x, y));
        series->replace(points);
        view.chart()->addSeries(series);
        // Default axes are made for the series already in the chart, so this follows addSeries.
        view.chart()->createDefaultAxes();
        QImage image(640, 420, QImage::Format_ARGB32);
        // Declared after the image, so the painter ends before the image it paints on is
        // destroyed.
        QPainter painter(&image);
        view.render(&painter);
    }
}
BENCHMARK(BM_ScattergramDrawn)->Unit(benchmark::kMillisecond);

}  // namespace
