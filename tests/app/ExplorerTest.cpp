// The distribution explorer: start-up, choosing distributions, the compute action, bad input and the
// charts' data source, driven through the pane's own controls.

#include "LocaleFree.h"
#include "PressedAgain.h"
#include "Readability.h"
#include "Screenshots.h"
#include "ShellFixture.h"
#include "app/explorer/DistributionBrowser.h"
#include "app/explorer/ZoridStatDistributionPreferences.h"
#include "app/handbook/PDFViewerController.h"
#include "app/shell/MainWindow.h"
#include "distributions/Messages.h"

#include <poppler-qt6.h>

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QValueAxis>
#include <QtTest/QTest>

#include <gmock/gmock.h>

#include <fmt/format.h>

#include <cmath>
#include <memory>

using namespace norvatek;
using norvatek::testing::saveScreenshot;

namespace {

class Explorer : public norvatek::testing::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        pane = std::make_unique<ZoridStatDistributionPreferences>();
    }
    void TearDown() override {
        pane.reset();
        ShellTest::TearDown();
    }

    // Chooses a distribution in its group's browser as a click would.
    void choose(const QString& key) {
        for (DistributionBrowser* browser :
             {pane->continuousDistributionBrowser(), pane->discreteDistributionBrowser()}) {
            const QListWidget* list = browser->column(0);
            for (int row = 0; row < list->count(); ++row)
                if (list->item(row)->text() == key) return browser->selectRow(0, row);
        }
        FAIL() << "no distribution " << key.toStdString();
    }

    void compute(const QString& low, const QString& high) {
        pane->variableLowerText()->setText(low);
        pane->variableUpperText()->setText(high);
        pane->takeInputValue();
    }

    QStringList column1(DistributionBrowser* browser) const {
        QStringList keys;
        for (int row = 0; row < browser->column(1)->count(); ++row)
            keys << browser->column(1)->item(row)->text();
        return keys;
    }

    static QList<QPointF> points(const QAreaSeries* plot) { return plot->upperSeries()->points(); }

    std::unique_ptr<ZoridStatDistributionPreferences> pane;
};

QString currentTab(const ZoridStatDistributionPreferences& pane) {
    return pane.plotTabView()->currentWidget()->objectName();
}

}  // namespace

TEST_F(Explorer, StartsWithTheNormalDistributionOnTheHandbooksFirstPage) {
    EXPECT_EQ(pane->distribution(), QStringLiteral("Normal"));
    EXPECT_EQ(pane->distributionType(), QStringLiteral("Continuous"));
    EXPECT_EQ(currentTab(*pane), QStringLiteral("Continuous"));
    EXPECT_EQ(pane->distributionLabel()->text(), QStringLiteral("Normal"));
    EXPECT_EQ(pane->distributionLabel()->palette().color(QPalette::Window), QColor(Qt::green));
    EXPECT_EQ(pane->distributionLabel()->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(pane->inputTextFormText()->text(), QStringLiteral("Input Parameters for: Normal"));
    // Rows: 0 x (disabled, the list's default), 1 mean, 2 sigma; every other row empty and disabled.
    EXPECT_EQ(pane->inputMatrixRow(0)->text(), QStringLiteral("1"));
    EXPECT_FALSE(pane->inputMatrixRow(0)->isEnabled());
    EXPECT_EQ(pane->inputMatrixRow(1)->text(), QStringLiteral("0"));
    EXPECT_EQ(pane->inputMatrixRow(2)->text(), QStringLiteral("1"));
    EXPECT_TRUE(pane->inputMatrixRow(1)->isEnabled() && pane->inputMatrixRow(2)->isEnabled());
    for (int row = 3; row < pane->inputMatrixRowCount(); ++row) {
        EXPECT_TRUE(pane->inputMatrixRow(row)->text().isEmpty()) << row;
        EXPECT_FALSE(pane->inputMatrixRow(row)->isEnabled()) << row;
    }
    EXPECT_EQ(pane->inputLowerRangeText()->text(), QStringLiteral("-4"));
    EXPECT_EQ(pane->variableLowerText()->text(), QStringLiteral("-4.000"));
    EXPECT_EQ(pane->variableUpperText()->text(), QStringLiteral("1.000"));
    // pnorm(1) = 0.8413447 (R).
    EXPECT_EQ(pane->probabilityOutput()->text(), QStringLiteral("P( -4.000 <= X<= 1.000) = 0.841"));
    EXPECT_EQ(pane->distributionNotesView()->currentPage(), 0);
    EXPECT_FALSE(pane->defaultPDFInit());
    EXPECT_FALSE(pane->defaultPDFChartInit());
    EXPECT_TRUE(pane->defaultPMFChartInit());
    EXPECT_NE(pane->pdfGraph(), nullptr);
    EXPECT_EQ(pane->pmfGraph(), nullptr);
    EXPECT_TRUE(alerts().empty());
}

TEST_F(Explorer, ChoosingBinomialTurnsToTheDiscreteTabAndItsPage) {
    choose(QStringLiteral("Binomial"));
    EXPECT_EQ(pane->distribution(), QStringLiteral("Binomial"));
    EXPECT_EQ(currentTab(*pane), QStringLiteral("Discrete"));
    EXPECT_EQ(pane->distributionLabel()->text(), QStringLiteral("Binomial Distribution"));
    EXPECT_EQ(pane->distributionLabel()->palette().color(QPalette::Window), QColor(Qt::yellow));
    EXPECT_EQ(pane->distributionLabel()->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(column1(pane->discreteDistributionBrowser()), (QStringList{"n", "p", "x"}));
    EXPECT_EQ(pane->distributionNotesView()->currentPage(), 16);
    EXPECT_FALSE(pane->inputMatrixRow(0)->isEnabled());
    ASSERT_NE(pane->pmfGraph(), nullptr);
    // dbinom(0:10, 10, 0.5) as eleven bars; P(X <= 5) = pbinom(5, 10, 0.5) = 0.6230469 (R).
    EXPECT_EQ(points(pane->plot("MassDensity")).size(), 11 * 4);
    EXPECT_EQ(pane->probabilityOutput()->text(), QStringLiteral("P( 0.000 <= X<= 5.000) = 0.623"));
    // Every bar whole within the range of its chart: the last (and the first) was drawn in half.
    for (QChart* graph : {pane->pmfGraph(), pane->cmfGraph()}) {
        const auto* axis = qobject_cast<QCategoryAxis*>(graph->axes(Qt::Horizontal).first());
        ASSERT_NE(axis, nullptr);
        for (const QAbstractSeries* series : graph->series())
            for (const QPointF& corner : points(static_cast<const QAreaSeries*>(series))) {
                EXPECT_GE(corner.x(), axis->min());
                EXPECT_LE(corner.x(), axis->max());
            }
    }

    // low = high = 3: one red bar, of height dbinom(3, 10, 0.5) = 0.1171875 (R).
    compute("3", "3");
    EXPECT_EQ(pane->probabilityOutput()->text(), QStringLiteral("P( 3.000 <= X<= 3.000) = 0.117"));
    int redBars = 0;
    for (int r = 0; r < pane->numberOfRecordsForPlot("MassDensityUnderCurve"); ++r)
        if (pane->numberForPlot("MassDensityUnderCurve", 1, r) != 0.0) {
            ++redBars;
            EXPECT_EQ(pane->numberForPlot("MassDensityUnderCurve", 0, r), 3.0);
            EXPECT_NEAR(pane->numberForPlot("MassDensityUnderCurve", 1, r), 0.1171875, 1e-12);
        }
    EXPECT_EQ(redBars, 1);
    EXPECT_TRUE(alerts().empty());

    // A continuous choice goes back: orange on black, and even "Normal" again turns to its page.
    QChart* const densityGraph = pane->pdfGraph();
    choose(QStringLiteral("Normal"));
    EXPECT_EQ(currentTab(*pane), QStringLiteral("Continuous"));
    EXPECT_EQ(pane->distributionLabel()->text(), QStringLiteral("Normal Distribution"));
    EXPECT_EQ(pane->distributionLabel()->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(pane->distributionLabel()->palette().color(QPalette::WindowText), QColor(255, 165, 0));
    EXPECT_EQ(pane->distributionNotesView()->currentPage(), 10);
    EXPECT_EQ(column1(pane->continuousDistributionBrowser()), (QStringList{"mean", "sigma", "x"}));
    EXPECT_EQ(pane->pdfGraph(), densityGraph);  // reused, not rebuilt
}

// Every distribution draws both charts without an alert, its handbook page is the one about it, and the
// probability line is the interval probability of the distribution object.
TEST_F(Explorer, EveryDistributionDrawsAndMatchesTheIntervalProbability) {
    const QStringList continuous{"Beta",
                                 "Cauchy",
                                 "Chisquared",
                                 "DoubleExponential",
                                 "Exponential",
                                 "F",
                                 "Gamma",
                                 "Logistic",
                                 "Lognormal",
                                 "Normal",
                                 "Pareto",
                                 "t",
                                 "UniformContinuous",
                                 "Weibull"};
    const QStringList discrete{"Bernoulli",        "Binomial", "Geometric",      "Hypergeometric",
                               "NegativeBinomial", "Poisson",  "UniformDiscrete"};
    int count = 0;
    for (const QStringList* group : {&continuous, &discrete}) {
        const bool isDiscrete = group == &discrete;
        for (const QString& key : *group) {
            SCOPED_TRACE(key.toStdString());
            choose(key);
            ++count;
            ASSERT_TRUE(alerts().empty()) << alerts().last().title << alerts().last().informativeText;
            EXPECT_EQ(pane->distribution(), key);
            EXPECT_EQ(currentTab(*pane),
                      isDiscrete ? QStringLiteral("Discrete") : QStringLiteral("Continuous"));
            EXPECT_FALSE(column1(isDiscrete ? pane->discreteDistributionBrowser()
                                            : pane->continuousDistributionBrowser())
                             .contains(QStringLiteral("page")));
            const QString density =
                isDiscrete ? QStringLiteral("MassDensity") : QStringLiteral("ProbabilityDensity");
            const QString cumulative =
                isDiscrete ? QStringLiteral("CumulativeMassDensity") : QStringLiteral("CumulativeDensity");
            EXPECT_GT(points(pane->plot(density)).size(), 1);
            EXPECT_EQ(points(pane->plot(density)).size(), points(pane->plot(cumulative)).size());

            // The page the explorer turns to is the distribution's own.
            Poppler::Document* document = pane->distributionNotesView()->document();
            ASSERT_NE(document, nullptr);
            const std::unique_ptr<Poppler::Page> page(
                document->page(pane->distributionNotesView()->currentPage()));
            ASSERT_TRUE(page);
            EXPECT_TRUE(page->text(QRectF()).trimmed().startsWith(key))
                << page->text(QRectF()).left(40).toStdString();

            // The interval from the start of the range to x.
            const QString low = pane->variableLowerText()->text(), high = pane->variableUpperText()->text();
            compute(low, high);
            ASSERT_TRUE(alerts().empty()) << alerts().last().title << alerts().last().informativeText;
            ZoridStatDistributions reference;
            reference.calculateCDFProbabilities(key.toStdString(), low.toDouble(), high.toDouble(),
                                                pane->parametersDistributions());
            EXPECT_EQ(pane->probabilityOutput()->text(),
                      QString::asprintf("P( %.3f <= X<= %.3f) = %.3f", low.toDouble(), high.toDouble(),
                                        reference.intervalProbabilities().at("probLowHigh")));
        }
    }
    EXPECT_EQ(count, 21);
}

TEST_F(Explorer, LowAboveHighShowsOnlyTheAlert) {
    const QString line = pane->probabilityOutput()->text();
    const auto before = points(pane->plot("DensityUnderCurve"));
    compute("2", "1");
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().title, "Bad Imput values");
    EXPECT_EQ(alerts().last().informativeText, "Low input Value must be less than Upper input value");
    EXPECT_EQ(alerts().last().buttons, (std::vector<std::string>{"Ok"}));
    EXPECT_FALSE(line.isEmpty());
    EXPECT_TRUE(pane->probabilityOutput()->text().isEmpty());  // no earlier answer beside the refusal
    EXPECT_EQ(points(pane->plot("DensityUnderCurve")), before);

    // Equal ends compute normally: a single point of a continuous distribution has probability 0.
    alerts().clear();
    compute("1", "1");
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(pane->probabilityOutput()->text(), QStringLiteral("P( 1.000 <= X<= 1.000) = 0.000"));
}

// A field that holds no number ("1,5" where the fields read a ".", a word, trailing letters, nothing) is
// named in one alert, and nothing is computed with 0 or with its leading digits in its place: the charts
// stay as they were, and the line holds no answer (the earlier one stood beside the refusal as if it
// answered the fields).
TEST_F(Explorer, AFieldThatHoldsNoNumberIsNamedAndNothingIsComputed) {
    compute("-1", "1");
    const QString line = pane->probabilityOutput()->text();
    const auto before = points(pane->plot("DensityUnderCurve"));
    struct Case {
        QLineEdit* field;
        const char* text;
        const char* named;
    };
    const Case cases[] = {
        {pane->variableLowerText(), "1,5", "Low x"},      {pane->variableUpperText(), "abc", "High x"},
        {pane->variableUpperText(), "1.5x", "High x"},    {pane->inputMatrixRow(2), "1,5", "sigma"},
        {pane->inputMatrixRow(1), "", "mean / mu / theta"}, {pane->inputLowerRangeText(), "-4,0", "Plot from"},
        {pane->inputUpperRangeText(), "1e999", "Plot to"},
    };
    for (const Case& c : cases) {
        const QString kept = c.field->text();
        c.field->setText(QString::fromUtf8(c.text));
        alerts().clear();
        pane->takeInputValue();
        ASSERT_EQ(alerts().count(), 1u) << c.text;
        EXPECT_EQ(alerts().last().title, "Not a Number");
        EXPECT_EQ(alerts().last().informativeText,
                  std::string("The field \"") + c.named + "\" needs a number, written with \".\" as its decimal point: \"" +
                      c.text + "\" is not one.");
        EXPECT_TRUE(pane->probabilityOutput()->text().isEmpty()) << c.text;
        EXPECT_EQ(points(pane->plot("DensityUnderCurve")), before) << c.text;
        c.field->setText(kept);
    }
    // Blanks around a number are no fault.
    alerts().clear();
    compute(" -1 ", "1");
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(pane->probabilityOutput()->text(), line);
}

// A parameter outside its domain: the distribution object's one alert, no redraw and a blank line (the
// previous probability and curves would no longer belong to the inputs shown).
TEST_F(Explorer, ParameterOutsideItsDomainBlanksTheLineAndKeepsTheCharts) {
    compute("-1", "1");
    const auto before = points(pane->plot("ProbabilityDensity"));
    const auto shadedBefore = points(pane->plot("DensityUnderCurve"));
    pane->inputMatrixRow(2)->setText("-1");  // sigma
    compute("0", "1");
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().title, distmsg::kNormalTitle);
    EXPECT_TRUE(pane->probabilityOutput()->text().isEmpty());
    EXPECT_EQ(points(pane->plot("ProbabilityDensity")), before);
    EXPECT_EQ(points(pane->plot("DensityUnderCurve")), shadedBefore);

    // A range that does not hold x is refused by the distribution object in the same way.
    alerts().clear();
    pane->inputMatrixRow(2)->setText("1");
    pane->inputUpperRangeText()->setText("0.5");
    compute("0", "0.5");
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().title, distmsg::kExplorerRangeTitle);
    EXPECT_TRUE(pane->probabilityOutput()->text().isEmpty());
}

// One computation at a time: Plot pressed again while the computation shows its alert (a parameter outside
// its domain; the alert is a nested event loop, where a second click is delivered) computes nothing. Plot and
// the inputs are disabled meanwhile and enabled after; the charts stay as they were (a computation inside the
// first drew the curve of the inputs as they stood at the second press).
TEST_F(Explorer, PlotPressedAgainWhileComputingComputesNothing) {
    using norvatek::testing::PressedAgain;
    compute("-1", "1");
    const auto before = points(pane->plot("ProbabilityDensity"));
    QLineEdit* sigma = pane->inputMatrixRow(2);
    sigma->setText("-1");
    QPushButton* plot = pane->plotButton();
    const std::vector<QWidget*> controls = {plot, sigma, pane->variableLowerText(),
                                            pane->inputUpperRangeText()};
    {
        PressedAgain again(
            PressedAgain::At::FirstQuestion,
            [sigma, plot] {
                sigma->setText("2");
                plot->click();
            },
            controls);
        const auto enabled = again.enabledNow();
        EXPECT_EQ(enabled, std::vector<bool>(controls.size(), true));
        plot->click();
        EXPECT_TRUE(again.pressed());
        EXPECT_EQ(again.enabledWhileRunning(), std::vector<bool>(controls.size(), false));
        EXPECT_EQ(again.enabledNow(), enabled);
    }
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().title, distmsg::kNormalTitle);
    EXPECT_EQ(points(pane->plot("ProbabilityDensity")), before);
}

TEST_F(Explorer, EditingTheFormChangesNothingUntilTheComputeAction) {
    const auto before = points(pane->plot("ProbabilityDensity"));
    const QString line = pane->probabilityOutput()->text();
    pane->inputMatrixRow(2)->setText("2");  // sigma
    EXPECT_EQ(points(pane->plot("ProbabilityDensity")), before);
    EXPECT_EQ(pane->probabilityOutput()->text(), line);
    compute("-1", "1");
    // pnorm(1, sd = 2) - pnorm(-1, sd = 2) = 0.3829249 (R).
    EXPECT_EQ(pane->probabilityOutput()->text(), QStringLiteral("P( -1.000 <= X<= 1.000) = 0.383"));
    EXPECT_NE(points(pane->plot("ProbabilityDensity")), before);
}

TEST_F(Explorer, DataSourceAnswersByPlotAndInterval) {
    compute("-1", "0.5");
    const int records = pane->numberOfRecordsForPlot("ProbabilityDensity");
    EXPECT_EQ(records, 801);  // -4 to 4 in steps of 0.01
    EXPECT_EQ(pane->numberOfRecordsForPlot("CumulativeDensityUnderCurve"), records);
    int inside = 0;
    for (int r = 0; r < records; ++r) {
        const double x = pane->numberForPlot("DensityUnderCurve", 0, r);
        const double shaded = pane->numberForPlot("DensityUnderCurve", 1, r);
        const double full = pane->numberForPlot("ProbabilityDensity", 1, r);
        if (x >= -1 && x <= 0.5) {
            ++inside;
            EXPECT_EQ(shaded, full);
        } else {
            EXPECT_EQ(shaded, 0.0);
        }
    }
    EXPECT_NEAR(inside, 151, 1);  // both ends included; the grid is a running sum
    EXPECT_NEAR(pane->numberForPlot("CumulativeDensity", 1, records - 1), 1.0, 1e-4);

    // An unknown identifier and a record past the end answer the previous value.
    const double last = pane->numberForPlot("CumulativeDensity", 0, 5);
    EXPECT_EQ(pane->numberForPlot("NoSuchPlot", 1, 5), last);
    EXPECT_EQ(pane->numberForPlot("ProbabilityDensity", 1, records), last);
    EXPECT_EQ(pane->coordinatePoint(), last);

    // An interval outside the plotted range leaves the red plots at 0.
    compute("10", "12");
    for (const auto& point : points(pane->plot("DensityUnderCurve"))) EXPECT_EQ(point.y(), 0.0);
    for (const auto& point : points(pane->plot("CumulativeDensityUnderCurve"))) EXPECT_EQ(point.y(), 0.0);
}

TEST_F(Explorer, RangesAndWholeNumberLabels) {
    // A very narrow normal: the density reaches 7.98, the y range ends at 3; the cumulative stays 0 to 1.
    pane->inputMatrixRow(2)->setText("0.05");
    pane->inputLowerRangeText()->setText("-2.5");
    pane->inputUpperRangeText()->setText("2.5");
    compute("-1", "1");
    EXPECT_EQ(pane->maxYPlot(), 3.0);
    EXPECT_EQ(pane->minYPlot(), 0.0);
    EXPECT_EQ(ZoridStatDistributionPreferences::xAxisLabels(pane->pdfGraph()),
              (QStringList{"-2", "-1", "0", "1", "2"}));
    const auto* cumulativeY = qobject_cast<QValueAxis*>(pane->cdfGraph()->axes(Qt::Vertical).first());
    ASSERT_NE(cumulativeY, nullptr);
    EXPECT_EQ(cumulativeY->min(), 0.0);
    EXPECT_EQ(cumulativeY->max(), 1.0);

    pane->inputMatrixRow(2)->setText("1");
    pane->inputLowerRangeText()->setText("0.5");
    pane->inputUpperRangeText()->setText("3.5");
    compute("0.5", "1");
    EXPECT_EQ(ZoridStatDistributionPreferences::xAxisLabels(pane->cdfGraph()),
              (QStringList{"0", "1", "2", "3"}));
    // dnorm(0.5) = 0.3520653 is the largest density on [0.5, 3.5]; the smallest is raised to 0.
    EXPECT_NEAR(pane->maxYPlot(), 0.3520653, 1e-7);
    EXPECT_EQ(pane->minYPlot(), 0.0);
}

TEST(ExplorerAxis, WholeNumberLabelsStayFewOverWideRanges) {
    struct Case {
        double low, high;
        std::vector<double> labels;
    };
    const Case cases[] = {
        {0.5, 3.5, {0, 1, 2, 3}},
        {-2.5, 2.5, {-2, -1, 0, 1, 2}},
        {0, 20, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {0, 21, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}},
        {0, 190000, {0,      10000,  20000,  30000,  40000,  50000,  60000,  70000,  80000,  90000,
                     100000, 110000, 120000, 130000, 140000, 150000, 160000, 170000, 180000, 190000}},
        {-1e15, 1e15, {-1e15, -9e14, -8e14, -7e14, -6e14, -5e14, -4e14, -3e14, -2e14, -1e14, 0,
                       1e14,  2e14,  3e14,  4e14,  5e14,  6e14,  7e14,  8e14,  9e14,  1e15}},
        {3, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(norvatek::testing::fixedText(c.low) + " .. " + norvatek::testing::fixedText(c.high));
        EXPECT_EQ(ZoridStatDistributionPreferences::axisWholeNumbers(c.low, c.high), c.labels);
    }
}

TEST_F(Explorer, WindowSizeFitsOneHandbookPage) {
    // An A4 page (595 x 842 points) on a 1400 x 900 frame: scale min(830 / 842, 1400 / 595).
    EXPECT_EQ(ZoridStatDistributionPreferences::handbookWindowSize({1400, 900}, {595, 842}, 0),
              QSize(586, 830));
    // A narrow frame: the width limits, less the scroller.
    EXPECT_EQ(ZoridStatDistributionPreferences::handbookWindowSize({315, 900}, {595, 842}, 15),
              QSize(300, 424));
    EXPECT_EQ(ZoridStatDistributionPreferences::handbookWindowSize({0, 0}, {595, 842}, 0), QSize());
}

TEST_F(Explorer, SitsInTheStatisticalInferenceTab) {
    MainWindow window;
    const QWidget* page = window.modulePage("statistical_inference");
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->findChild<ZoridStatDistributionPreferences*>(), nullptr);
}

using Screenshot = norvatek::testing::ShellTest;

TEST_F(Screenshot, DistributionExplorer) {
    NORVATEK_SKIP_WITHOUT_SCREENSHOTS();
    ZoridStatDistributionPreferences pane;
    pane.resize(1360, 860);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    QTest::qWait(1200);  // the fade-in
    saveScreenshot(pane, "norvatek-explorer-continuous.png");

    const QListWidget* list = pane.discreteDistributionBrowser()->column(0);
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text() == QLatin1String("Binomial"))
            pane.discreteDistributionBrowser()->selectRow(0, row);
    pane.variableLowerText()->setText("3");
    pane.variableUpperText()->setText("6");
    pane.takeInputValue();
    QTest::qWait(1200);
    saveScreenshot(pane, "norvatek-explorer-discrete.png");
    EXPECT_TRUE(alerts().empty());
}

// A wide discrete range after a narrow one: both charts show the new distribution, their points thinned to
// one group of records a pixel of the plot, and the x axis keeps the new range's whole numbers, none over
// another, when the window changes size (the labels of the narrow range used to come back, all at 0).
TEST_F(Explorer, BothChartsFollowTheCurrentDistribution) {
    pane->resize(1300, 760);
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    choose(QStringLiteral("Poisson"));
    const auto draw = [this](const char* lambda, const char* to) {
        pane->inputMatrixRow(7)->setText(QString::fromLatin1(lambda));  // lambda
        pane->inputLowerRangeText()->setText(QStringLiteral("0"));
        pane->inputUpperRangeText()->setText(QString::fromLatin1(to));
        compute(QStringLiteral("0"), QStringLiteral("3"));
        ASSERT_TRUE(alerts().empty()) << alerts().last().title << " " << alerts().last().informativeText;
    };
    // The highest bar drawn over [from, to] of a plot.
    const auto highest = [this](const char* plot, double from, double to) {
        double y = 0.0;
        for (const QPointF& point : points(pane->plot(QString::fromLatin1(plot))))
            if (from <= point.x() && point.x() <= to) y = std::max(y, point.y());
        return y;
    };
    draw("4", "20");
    EXPECT_NEAR(highest("CumulativeMassDensity", 3.5, 4.5), 0.6288369, 1e-6);  // ppois(4, 4) (R)
    draw("1000", "190000");
    // dpois(1000, 1000) = 0.01261461 and ppois(1000, 1000) = 0.5084093 (R); nothing of lambda 4 is left.
    EXPECT_NEAR(highest("MassDensity", 0, 190000), 0.01261461, 1e-6);
    EXPECT_LT(highest("CumulativeMassDensity", 0, 20), 1e-300);
    EXPECT_NEAR(highest("CumulativeMassDensity", 150000, 190000), 1.0, 1e-12);

    pane->resize(900, 600);
    QTest::qWait(100);
    for (QChart* graph : {pane->pmfGraph(), pane->cmfGraph()}) {
        SCOPED_TRACE(graph->title().toStdString());
        // 190001 bars are drawn as one bar (four corners) a pixel, each as high as the highest it stands for.
        const QRectF plot = graph->plotArea();
        for (const QAbstractSeries* series : graph->series())
            EXPECT_LE(points(qobject_cast<const QAreaSeries*>(series)).size(), 4 * (plot.width() + 1));
        const QStringList labels = ZoridStatDistributionPreferences::xAxisLabels(graph);
        EXPECT_GE(labels.size(), 3);
        fmt::print("labels {} width {:g}\n", labels.join(",").toStdString(), plot.width());
        for (const QString& label : labels) {
            const double value = label.toDouble();
            EXPECT_TRUE(std::fmod(value, 10000) == 0 && value >= 0 && value <= 190000) << label.toStdString();
        }
    }
    EXPECT_THAT(norvatek::testing::overlappingLabels(*pane), ::testing::IsEmpty());
}
