// The workspace's scattergram and histogram follow the data and the variables at once: choosing another
// variable in the variables table or the histogram list, or loading another dataset, draws both charts
// anew (the new titles, axes and labels only) and paints the whole of them.

#include "ModelWindowWorkbench.h"
#include "Readability.h"
#include "Screenshots.h"
#include "ShellFixture.h"
#include "app/shell/ChartAxes.h"
#include "app/shell/OffThreadWork.h"
#include "app/shell/TabView.h"
#include "app/workspace/StatisticsTestsPanel.h"
#include "app/workspace/WorkspaceChartsView.h"
#include "platform/StatusLine.h"
#include "workspace/Messages.h"

#include <QAbstractAxis>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QSet>
#include <QTableWidget>
#include <QXYSeries>
#include <QtTest/QTest>

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace norvatek;
using namespace norvatek::testing;

namespace {

// What a chart view painted since `forget`: the region of its viewport, the texts of the chart at each
// painting (all a painting can put on screen) and the number of paintings; and when it was last painted.
struct Paintings : QObject {
    explicit Paintings(QChartView* view) : view(view) {
        view->viewport()->installEventFilter(this);
        sinceLastPaint.start();
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            region += static_cast<QPaintEvent*>(event)->region();
            for (const auto& [text, item] : norvatek::testing::detail::chartTexts(*view)) texts.insert(text);
            ++count;
            sinceLastPaint.restart();
        }
        return false;
    }
    void forget() {
        region = QRegion();
        texts.clear();
        count = 0;
    }
    bool whole() const { return region.contains(view->viewport()->rect()); }
    QChartView* view;
    QRegion region;
    QSet<QString> texts;
    int count = 0;
    QElapsedTimer sinceLastPaint;
};

struct Charts {
    ModelWindowWorkbench app;
    WorkspaceChartsView* view = nullptr;
    std::vector<std::unique_ptr<Paintings>> painted;

    Charts() {
        app.window.tabView()->setCurrentWidget(
            app.window.modulePage(QStringLiteral("statistical_inference")));
        view = app.pane->findChild<StatisticsTestsPanel*>()->charts();
        for (QChartView* chart : {view->scattergramView(), view->histogramView()}) {
            painted.push_back(std::make_unique<Paintings>(chart));
            chart->viewport()->update();  // painted once more as they stand, for the first settle
        }
    }
    // Waits until both charts have been painted since `forget` and neither is painted again for a while.
    // A slow build (the sanitizers) may take longer to draw new charts than any fixed wait: a chart not
    // painted yet is waited for, not taken as still.
    void settle() const {
        const auto painting = [this] {
            return std::ranges::all_of(painted, [](const auto& paintings) { return paintings->count > 0; });
        };
        if (!QTest::qWaitFor(painting, 30000)) ADD_FAILURE() << "a chart is not painted";
        const auto still = [this] {
            return std::ranges::all_of(painted, [](const auto& paintings) {
                return paintings->sinceLastPaint.elapsed() >= 300;
            });
        };
        if (!QTest::qWaitFor(still, 30000)) ADD_FAILURE() << "the charts are painted again and again";
    }
    void forget() {
        for (auto& paintings : painted) paintings->forget();
    }
    bool bothPaintedWhole() const { return painted[0]->whole() && painted[1]->whole(); }
    // Every text either chart painted since `forget`.
    QSet<QString> paintedTexts() const { return painted[0]->texts + painted[1]->texts; }
    QString histogramTitle() const { return view->histogramView()->chart()->title(); }
    QString axisTitle(QChartView* chart, Qt::Orientation orientation) const {
        const auto axes = chart->chart()->axes(orientation);
        return axes.isEmpty() ? QString() : axes.front()->titleText();
    }
};

// Records the texts the status line shows.
struct RecordingStatus : platform::StatusHandler {
    explicit RecordingStatus(std::vector<std::string>& shown) : shown(shown) {}
    void setMessage(std::string_view text) override { shown.emplace_back(text); }
    void clearMessage(std::string_view text) override { shown.emplace_back(text); }
    void startProgress() override {}
    void stopProgress() override {}
    std::vector<std::string>& shown;
};

using WorkspaceChartsTest = ShellTest;

}  // namespace

TEST_F(WorkspaceChartsTest, ChoosingAVariableRedrawsBothChartsWholeAtOnce) {
    Charts charts;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&charts.app.window));
    charts.settle();
    ASSERT_EQ(charts.histogramTitle(), QStringLiteral("Histogram of Group"));

    // A row of the variables table (the histogram kept the earlier variable until the tab was switched).
    charts.app.pane->variablesTable()->selectRow(3);  // "Age"
    charts.forget();
    charts.settle();
    EXPECT_EQ(charts.histogramTitle(), QStringLiteral("Histogram of Age"));
    EXPECT_EQ(charts.axisTitle(charts.view->histogramView(), Qt::Horizontal), QStringLiteral("Age"));
    EXPECT_TRUE(charts.bothPaintedWhole());

    // The histogram list.
    choose(charts.app.pane, "comboHistVariables", "Height");
    charts.forget();
    charts.settle();
    EXPECT_EQ(charts.histogramTitle(), QStringLiteral("Histogram of Height"));
    EXPECT_TRUE(charts.bothPaintedWhole());
}

// mtcars, then sleepstudy, each made native from its CSV file: the charts show the new variables' titles
// and no painting puts anything of the dataset before on screen ("Grmpg" was "Group" under "mpg": the old
// axes' titles and labels were painted until their deletion, after the new ones were drawn).
TEST_F(WorkspaceChartsTest, AnotherDatasetRedrawsBothChartsWholeWithItsOwnTitles) {
    Charts charts;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&charts.app.window));
    charts.settle();
    const struct {
        const char* file;
        QString x, y;
        QStringList before;
        const char* picture;
    } loads[] = {{"filters/mtcars.csv", "mpg", "cyl", {"Group", "Age"}, "norvatek-workspace-charts-mtcars.png"},
                 {"app/sleepstudy.csv", "Reaction", "Days", {"mpg", "cyl"},
                  "norvatek-workspace-charts-sleepstudy.png"}};
    for (const auto& load : loads) {
        SCOPED_TRACE(load.file);
        charts.app.importCsv(alerts(), std::string(NORVATEK_FIXTURES_DIR) + "/" + load.file, "");
        charts.forget();
        charts.settle();
        EXPECT_EQ(charts.histogramTitle(), QStringLiteral("Histogram of ") + load.x);
        EXPECT_EQ(charts.axisTitle(charts.view->scattergramView(), Qt::Horizontal), load.x);
        EXPECT_EQ(charts.axisTitle(charts.view->scattergramView(), Qt::Vertical), load.y);
        for (const QString& old : load.before)
            EXPECT_FALSE(charts.paintedTexts().contains(old)) << old.toStdString();
        EXPECT_TRUE(charts.bothPaintedWhole());
        // Every point of the scattergram whole inside its plot (those at the ends were cut in half).
        QChart* scatter = charts.view->scattergramView()->chart();
        for (QAbstractSeries* series : scatter->series()) {
            auto* points = qobject_cast<QXYSeries*>(series);
            ASSERT_NE(points, nullptr);
            const double half = points->markerSize() / 2;
            const QRectF inside = scatter->plotArea().adjusted(half, half, -half, -half);
            for (const QPointF& point : points->points())
                EXPECT_TRUE(inside.contains(scatter->mapToPosition(point, points)))
                    << point.x() << ", " << point.y();
        }
        saveScreenshot(*charts.view, load.picture);
    }
}

// A dataset with no variable to plot (two columns of one value each, made native) after one with three:
// both charts are emptied, and nothing of the dataset before stays on screen (the scattergram plotted Maß
// against Größe and the histogram said "Histogram of Größe" under the new dataset).
TEST_F(WorkspaceChartsTest, ADatasetWithNothingToPlotEmptiesBothCharts) {
    Charts charts;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&charts.app.window));
    const auto accents = root() / "accents.csv";
    writeFile(accents, "Größe,Maß,Ñame\n1.70,3,1\n1.82,5,2\n1.64,4,7\n1.90,8,3\n");
    charts.app.importCsv(alerts(), accents.string(), "");
    charts.forget();
    charts.settle();
    ASSERT_EQ(charts.histogramTitle(), QStringLiteral("Histogram of Größe"));

    const auto single = root() / "single.csv";
    writeFile(single, "a,b\n1,2\n1,2\n1,2\n");
    charts.app.importCsv(alerts(), single.string(), "");
    charts.forget();
    charts.settle();
    EXPECT_TRUE(charts.histogramTitle().isEmpty());
    for (QChartView* chart : {charts.view->scattergramView(), charts.view->histogramView()}) {
        EXPECT_TRUE(chart->chart()->series().isEmpty());
        EXPECT_TRUE(chart->chart()->axes().isEmpty());
    }
    for (const char* old : {"Größe", "Maß", "Ñame"})
        EXPECT_FALSE(charts.paintedTexts().contains(QString::fromUtf8(old))) << old;
}

// Computed off the interface thread, as the application computes them, the charts of a chosen variable are
// drawn as before, and the status line says so meanwhile and then goes back to what it said.
TEST_F(WorkspaceChartsTest, ChartsComputedOffTheInterfaceThreadAreDrawnAndTheStatusLineComesBack) {
    Charts charts;
    const OffThreadWork offThread;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&charts.app.window));
    charts.settle();
    std::vector<std::string> shown;
    const auto previous = platform::setStatusHandler(std::make_shared<RecordingStatus>(shown));
    platform::clearMessage("Earlier");
    charts.app.pane->variablesTable()->selectRow(3);  // "Age"
    charts.forget();
    charts.settle();
    platform::setStatusHandler(previous);
    EXPECT_EQ(charts.histogramTitle(), QStringLiteral("Histogram of Age"));
    EXPECT_TRUE(charts.bothPaintedWhole());
    EXPECT_THAT(shown, ::testing::Contains(std::string(workspacemsg::kDrawingCharts)));
    EXPECT_EQ(platform::currentStatusMessage(), "Earlier");
    EXPECT_FALSE(platform::statusMessageBusy());
}

// Every bar of a histogram has its label where the chart has room for them turned upright and set smaller,
// whatever fonts the machine has, in a window of a small laptop's screen (1366 x 768), of a large one at
// scale 1.5 (1280 x 720 points), and with the charts narrowed beside a test's table: R's airquality Ozone
// (nine bars), mtcars mpg (six) and a variable of three values (1, 2, 2, 3 labelled "1.0", "2.0", "3.0").
// The labels are turned upright and set to the least readable size before any is left out, and then every
// n-th is kept for the least n at which they keep clear of each other: with one fewer left out, two
// neighbours would meet. No label is cut short or laid over another. The rule held for one font's widths:
// with Nimbus Sans (what "Helvetica" is where ghostscript's fonts are installed) mtcars mpg kept 3 of 6
// labels at full size and -45 degrees, and beside a test's table airquality Ozone every third label where
// every other one had room.
TEST_F(WorkspaceChartsTest, EveryBarOfTheHistogramHasItsLabel) {
    const auto three = root() / "three.csv";
    writeFile(three, "v,w\n1,4\n2,7\n2,5\n3,6\n");
    const std::string fixtures = NORVATEK_FIXTURES_DIR;
    const struct {
        std::string file;
        std::string variable;
        std::size_t bars;
    } cases[] = {{fixtures + "/app/airquality.csv", "Ozone", 9},
                 {fixtures + "/filters/mtcars.csv", "mpg", 6},
                 {three.string(), "v", 3}};
    const struct {
        QSize size;
        bool besideATable;
        const char* name;
    } windows[] = {{norvatek::testing::smallScreenSize(), false, "1366 x 768"},
                   {QSize(1280, 720), false, "1280 x 720"},
                   {norvatek::testing::smallScreenSize(), true, "1366 x 768 beside a test's table"}};
    for (const auto& window : windows) {
        SCOPED_TRACE(window.name);
        Charts charts;
        charts.app.window.resize(window.size);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&charts.app.window));
        charts.settle();
        auto* tests = charts.app.pane->findChild<StatisticsTestsPanel*>();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.variable);
            charts.app.importCsv(alerts(), c.file, "");
            if (window.besideATable) {
                // An analysis of variance of two columns: its table widens the output view.
                std::vector<std::string> columns;
                for (const auto& name : charts.app.pane->controller().comboHistVariables().items)
                    if (columns.size() < 2) columns.push_back(name);
                charts.app.pane->controller().xVariables(columns);
                tests->nonparametricButton()->setChecked(true);
                tests->statisticPopup()->setCurrentText(QStringLiteral("Anova: One-Way"));
                tests->runButton()->click();
            }
            choose(charts.app.pane, "comboHistVariables", c.variable);
            charts.forget();
            charts.settle();
            QStringList wanted;
            for (const std::string& label : charts.view->data().histogramLabels)
                wanted << QString::fromStdString(label);
            ASSERT_EQ(static_cast<std::size_t>(wanted.size()), c.bars);
            if (c.bars == 3) {
                EXPECT_EQ(wanted, QStringList({"1.0", "2.0", "3.0"}));
            }
            QChart* chart = charts.view->histogramView()->chart();
            const auto axes = chart->axes(Qt::Horizontal);
            ASSERT_EQ(axes.size(), 1);
            auto* axis = qobject_cast<QCategoryAxis*>(axes.front());
            ASSERT_NE(axis, nullptr);
            // Every n-th label from one of the first n (the first bar's may reach beyond the plot's edge,
            // where the frequency axis writes its 0).
            const QStringList shown = axis->categoriesLabels();
            ASSERT_FALSE(shown.isEmpty());
            std::vector<qsizetype> at;
            for (const QString& label : shown) at.push_back(wanted.indexOf(label));
            ASSERT_GE(at.front(), 0);
            const qsizetype every = at.size() > 1 ? at[1] - at[0] : wanted.size() - at.front();
            EXPECT_LT(at.front(), every);
            QStringList expected;
            for (qsizetype i = at.front(); i < wanted.size(); i += every) expected << wanted[i];
            EXPECT_EQ(shown, expected);
            EXPECT_THAT(elidedTexts(*charts.view), ::testing::IsEmpty());
            EXPECT_THAT(overlappingLabels(*charts.view), ::testing::IsEmpty());
            // Each label drawn, and not shrunk below a size read without effort.
            const QSet<QString> drawn = charts.painted[1]->texts;
            for (const QString& label : expected) EXPECT_TRUE(drawn.contains(label)) << label.toStdString();
            EXPECT_GE(axis->labelsFont().pointSizeF(), 7.0);
            if (every == 1) continue;
            // Left out only once upright (and as small as need be)...
            EXPECT_EQ(std::abs(axis->labelsAngle()), 90);
            // ... and no more than must be: with every (n - 1)-th, two neighbours' boxes would meet even
            // upright at the least size (the boxes the chart draws, ChartAxesTest.ALabelsBoxIsTheOneTheChartDraws).
            QFont least = axis->labelsFont();
            least.setPointSizeF(7.0);
            double across = 0.0;
            for (const QString& label : wanted) across = std::max(across, categoryLabelBox(least, label).height());
            const double pitch = chart->plotArea().width() / (axis->max() - axis->min());
            EXPECT_LT(static_cast<double>(every - 1) * pitch, across + 2.0)
                << "every " << every - 1 << "-th label would have had room, " << pitch << " px apart";
        }
        saveScreenshot(*charts.view,
                       norvatek::testing::sizedName(window.besideATable ? "norvatek-histogram-labels-beside-a-table"
                                                                        : "norvatek-histogram-labels",
                                                    window.size)
                           .c_str());
    }
}
