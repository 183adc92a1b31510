// The test controls in the workspace pane: every test name of the pop-up runs on the sample dataset from
// the run button, each run adds its text (or an alert) below the earlier ones, and pictures of a result
// are saved for a person to look at.

#include "Readability.h"
#include "Screenshots.h"
#include "ShellFixture.h"
#include "app/shell/MainWindow.h"
#include "app/shell/OffThreadWork.h"
#include "app/shell/TabView.h"
#include "app/shell/VozazovStatAppDelegate.h"
#include "app/workspace/DynamicStatisticsPane.h"
#include "app/workspace/StatisticsTestsPanel.h"
#include "app/workspace/WorkspaceChartsView.h"
#include "platform/Alert.h"
#include "platform/BackgroundWork.h"
#include "platform/StatusLine.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QValueAxis>
#include <QXYSeries>
#include <QtTest/QTest>

#include <gmock/gmock.h>

#include <atomic>
#include <cmath>
#include <fstream>

using namespace norvatek;
using norvatek::testing::saveScreenshot;

namespace {

struct StatisticsWorkbench {
    VozazovStatAppDelegate delegate;
    MainWindow window;
    DynamicStatisticsPane* pane = nullptr;
    StatisticsTestsPanel* tests = nullptr;

    StatisticsWorkbench() {
        window.connectDelegate(delegate);
        pane = addStatisticsWorkspace(window.modulePage(QStringLiteral("statistical_inference")));
        tests = pane->findChild<StatisticsTestsPanel*>(QStringLiteral("statisticsTestsPanel"));
        window.show();
        delegate.applicationDidFinishLaunching();
        QCoreApplication::processEvents();
    }
    void loadVariables() {
        pane->controller().xVariables({"Time", "Status", "Before"});
        pane->controller().yVariables({"After", "Weight"});
        pane->controller().groupVariables({"Group", "Sex"});
    }
    QString output() const { return tests->testResultsView()->toPlainText(); }
};

using StatisticsTestsPanelTest = norvatek::testing::ShellTest;

}  // namespace

TEST_F(StatisticsTestsPanelTest, EveryTestNameRunsFromThePane) {
    StatisticsWorkbench app;
    ASSERT_NE(app.tests, nullptr);
    app.loadVariables();
    int runs = 0, written = 0;
    for (const bool parametric : {true, false}) {
        app.tests->nonparametricButton()->setChecked(parametric);
        QComboBox* popup = app.tests->statisticPopup();
        ASSERT_GT(popup->count(), 0);
        for (int i = 0; i < popup->count(); ++i) {
            popup->setCurrentIndex(i);
            const QString name = popup->itemText(i);
            const qsizetype before = app.output().size();
            alerts().clear();
            QTest::mouseClick(app.tests->runButton(), Qt::LeftButton);
            ++runs;
            const QString after = app.output();
            if (after.size() > before) {
                ++written;
                // A second block starts three line breaks below the first.
                if (before > 0) {
                    EXPECT_EQ(after.mid(before, 3), QStringLiteral("\n\n\n")) << name.toStdString();
                }
            } else {
                EXPECT_FALSE(alerts().empty()) << name.toStdString() << " wrote nothing and said nothing";
            }
            EXPECT_EQ(popup->currentText(), name);
        }
    }
    EXPECT_EQ(runs, 45);
    EXPECT_GT(written, 30);
    EXPECT_TRUE(app.tests->groupDataButton()->isEnabled());
}

// The statistic to test must be a number written with ".": "1,5" and "abc" are named in one alert and no test
// runs with 1 or 0 in their place; blanks around a number, and an empty field, run.
TEST_F(StatisticsTestsPanelTest, AStatisticThatIsNoNumberIsNamedAndNoTestRuns) {
    StatisticsWorkbench app;
    app.loadVariables();
    for (const char* text : {"1,5", "abc", "2x"}) {
        app.tests->testStatisticField()->setText(QString::fromLatin1(text));
        const QString before = app.output();
        alerts().clear();
        QTest::mouseClick(app.tests->runButton(), Qt::LeftButton);
        ASSERT_EQ(alerts().count(), 1u) << text;
        EXPECT_EQ(alerts().last().title, "Not a Number");
        EXPECT_EQ(alerts().last().informativeText,
                  std::string(
                      "The field \"Statistic\" needs a number, written with \".\" as its decimal point: \"") +
                      text + "\" is not one.");
        EXPECT_EQ(app.output(), before) << text;
    }
    for (const char* text : {" 1.5 ", ""}) {
        app.tests->testStatisticField()->setText(QString::fromLatin1(text));
        alerts().clear();
        QTest::mouseClick(app.tests->runButton(), Qt::LeftButton);
        for (const auto& alert : alerts().alerts()) EXPECT_NE(alert.title, "Not a Number") << text;
    }
}

TEST_F(StatisticsTestsPanelTest, AnEmptySelectionSelectsTheWholeBrowserAndClearEmptiesTheView) {
    StatisticsWorkbench app;
    app.loadVariables();
    app.tests->nonparametricButton()->setChecked(true);
    app.tests->statisticPopup()->setCurrentText(
        QStringLiteral("T-Test: Paired Samples With Equal Variances"));
    QTest::mouseClick(app.tests->runButton(), Qt::LeftButton);
    QListWidget* sample1 = app.pane->browser(DynamicStatisticsController::Browser::X);
    EXPECT_EQ(sample1->selectedItems().size(), 3);
    EXPECT_TRUE(app.output().startsWith(QStringLiteral("Statistics and Analysis Output\n")));
    app.tests->findChild<QPushButton*>(QStringLiteral("clearOutputButton"))->click();
    EXPECT_TRUE(app.output().isEmpty());
}

TEST_F(StatisticsTestsPanelTest, TheWindowWithTheWorkspaceFitsASmallLaptopScreen) {
    // 1366 x 768 less a title bar and a panel: the status line and Stop stay on the screen.
    StatisticsWorkbench app;
    app.window.tabView()->selectTabViewItem(app.window.modulePage(QStringLiteral("statistical_inference")));
    QCoreApplication::processEvents();
    const QSize least = app.window.minimumSizeHint().expandedTo(app.window.minimumSize());
    EXPECT_LE(least.width(), 1366);
    EXPECT_LE(least.height(), 700);
    // The results and the charts sit side by side below the dataset, each with a readable share.
    app.window.resize(1366, 700);
    QCoreApplication::processEvents();
    EXPECT_GE(app.tests->testResultsView()->height(), 150);
    EXPECT_GE(app.tests->charts()->width(), 400);
}

// The analysis-of-variance tables as the view shows them on a small laptop screen, or on a large one at
// scale 1.5 (1280 x 720 points): every caption starts where the values of its column start, on every row,
// no cell runs into the next column, and the table (F included) is seen whole without dragging the split,
// the charts keeping a readable share; its text may be set smaller to fit, never below the window's own.
// Only a table too wide even so (the nested design's long unit label at scale 1.5) scrolls, to its last
// column. The heading stood over the wrong values (a row's first number followed its source name
// directly), a wide source name or number pushed the rest of its row a column on, and the F column lay
// beyond the view's edge (at scale 1.5 in the one-way and factorial tables too).
TEST_F(StatisticsTestsPanelTest, AnAnovaTableStandsEachCaptionOverItsColumnAndIsSeenWhole) {
    StatisticsWorkbench app;
    app.window.resize(norvatek::testing::smallScreenSize());
    app.window.tabView()->selectTabViewItem(app.window.modulePage(QStringLiteral("statistical_inference")));
    app.loadVariables();
    app.tests->nonparametricButton()->setChecked(true);
    for (const char* test : {"Anova: One-Way", "Anova: Factorial", "Anova: Nested Design"}) {
        app.tests->statisticPopup()->setCurrentText(QString::fromLatin1(test));
        QTest::mouseClick(app.tests->runButton(), Qt::LeftButton);
    }
    QCoreApplication::processEvents();
    QTextEdit* view = app.tests->testResultsView();
    QTextDocument* document = view->document();
    const auto startOf = [&](const QTextBlock& block, int position) {
        document->documentLayout()->blockBoundingRect(block);
        const QTextLine line = block.layout()->lineForTextPosition(position);
        return line.cursorToX(position);
    };
    const auto tabsOf = [](const QTextBlock& block) {
        std::vector<int> tabs;
        const QString text = block.text();
        for (int i = 0; i < text.size(); ++i)
            if (text[i] == QLatin1Char('\t')) tabs.push_back(i);
        return tabs;
    };
    int tables = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (!block.text().startsWith(QStringLiteral("Source of variability"))) continue;
        ++tables;
        const QTextBlock heading = block;
        const std::vector<int> captions = tabsOf(heading);
        ASSERT_EQ(captions.size(), 4u) << heading.text().toStdString();
        std::vector<qreal> columns;
        for (const int tab : captions) columns.push_back(startOf(heading, tab + 1));
        qreal right = startOf(heading, heading.length() - 1);
        qreal smallest = heading.begin().fragment().charFormat().font().pointSizeF();
        int rows = 0;
        for (QTextBlock row = heading.next(); row.isValid() && row.text().contains(QLatin1Char('\t'));
             row = row.next()) {
            ++rows;
            const std::string name = row.text().toStdString();
            EXPECT_EQ(row.layout()->lineCount(), 1) << name;
            const std::vector<int> tabs = tabsOf(row);
            ASSERT_GE(tabs.size(), 3u) << name;
            for (std::size_t i = 0; i < tabs.size() && i < columns.size(); ++i) {
                EXPECT_NEAR(startOf(row, tabs[i] + 1), columns[i], 1.0) << name << ", column " << i + 1;
                // The cell before the tab ends before the column starts.
                EXPECT_LT(startOf(row, tabs[i]), columns[i]) << name << ", column " << i + 1;
            }
            right = std::max(right, startOf(row, tabs.back()));
            smallest = std::min(smallest, row.begin().fragment().charFormat().font().pointSizeF());
        }
        EXPECT_GE(rows, 3) << heading.text().toStdString();
        // Readable: never smaller than the labels and fields around the view.
        EXPECT_GE(smallest, view->font().pointSizeF() - 0.01) << heading.text().toStdString();
        const qreal needed = right + document->documentMargin();
        // The nested design's unit label ("Sex(units) within Group (treatments):") may make its table wider
        // than the view can be at its least text; the view then scrolls to its F.
        if (tables < 3) {
            EXPECT_LE(needed, view->viewport()->width())
                << "the table's last column is cut at the view's edge";
        } else if (needed > view->viewport()->width()) {
            EXPECT_NEAR(smallest, view->font().pointSizeF(), 0.01) << "a table that scrolls could be smaller";
            EXPECT_GE(view->horizontalScrollBar()->maximum() + view->viewport()->width(), needed);
        }
    }
    EXPECT_EQ(tables, 3);
    EXPECT_GE(app.tests->charts()->width(), 300);
    saveScreenshot(app.window,
                   norvatek::testing::sizedName("norvatek-anova-tables", app.window.size()).c_str());
}

// Every test's name shows whole in the pop-up ("...With Unequal Variar"), and the output's headings and
// values show whole beside the charts ("Pearson's Correlation Coefficien" at scale 1.5, an analysis of
// variance's heading past the view's edge), on a small laptop's screen and at scale 1.5.
TEST_F(StatisticsTestsPanelTest, TestNamesHeadingsAndValuesAreSeenWhole) {
    for (const QSize size : {norvatek::testing::smallScreenSize(), QSize(1280, 720)}) {
        SCOPED_TRACE(norvatek::testing::sizedName("window", size));
        StatisticsWorkbench app;
        app.window.resize(size);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
        app.window.tabView()->selectTabViewItem(app.window.modulePage(QStringLiteral("statistical_inference")));
        app.loadVariables();
        for (const bool parametric : {true, false}) {
            app.tests->nonparametricButton()->setChecked(parametric);
            QComboBox* popup = app.tests->statisticPopup();
            for (int i = 0; i < popup->count(); ++i) {
                popup->setCurrentIndex(i);
                EXPECT_THAT(norvatek::testing::cutChoices(*popup->parentWidget()), ::testing::IsEmpty());
            }
        }
        app.tests->testStatisticField()->setText(QStringLiteral("0.5"));
        for (const char* test : {"Anova: One-Way", "Anova: Factorial", "Pearson Correlation Coefficient Test"}) {
            QComboBox* popup = app.tests->statisticPopup();
            if (popup->findText(QString::fromLatin1(test)) < 0)
                app.tests->nonparametricButton()->setChecked(!app.tests->nonparametricButton()->isChecked());
            ASSERT_GE(popup->findText(QString::fromLatin1(test)), 0) << test;
            popup->setCurrentText(QString::fromLatin1(test));
            QTest::mouseClick(app.tests->runButton(), Qt::LeftButton);
        }
        QCoreApplication::processEvents();
        ASSERT_THAT(app.output().toStdString(), ::testing::HasSubstr("Pearson's Correlation Coefficient:"));
        // Each line that is no row of a table (nor a rule of "=====" under a heading) lies within the view,
        // wrapped if need be.
        QTextEdit* view = app.tests->testResultsView();
        view->horizontalScrollBar()->setValue(0);
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
            const QString text = block.text().trimmed();
            if (block.text().contains(QLatin1Char('\t')) || !block.layout() || text.count(QLatin1Char('=')) == text.size())
                continue;
            view->document()->documentLayout()->blockBoundingRect(block);
            const qreal right = view->document()->documentMargin() + block.layout()->boundingRect().right();
            EXPECT_LE(right, view->viewport()->width() + 0.5) << block.text().toStdString();
        }
        saveScreenshot(app.window, norvatek::testing::sizedName("norvatek-test-names-and-values", size).c_str());
    }
}

TEST_F(StatisticsTestsPanelTest, ScreenshotOfATestResult) {
    NORVATEK_SKIP_WITHOUT_SCREENSHOTS();
    StatisticsWorkbench app;
    app.window.resize(1366, 768);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
    app.window.tabView()->selectTabViewItem(app.window.modulePage(QStringLiteral("statistical_inference")));
    app.loadVariables();
    app.tests->nonparametricButton()->setChecked(true);
    app.tests->statisticPopup()->setCurrentText(QStringLiteral("Anova: One-Way"));
    QTest::mouseClick(app.tests->runButton(), Qt::LeftButton);
    app.tests->statisticPopup()->setCurrentText(
        QStringLiteral("T-Test: Paired Samples With Equal Variances"));
    QTest::mouseClick(app.tests->runButton(), Qt::LeftButton);
    QTest::qWait(200);
    // The charts of the sample dataset beside the result: Weight against Height, the histogram of the
    // pane's variable.
    app.tests->charts()->variablesPopup1()->setCurrentText(QStringLiteral("Height"));
    app.tests->charts()->variablesPopup2()->setCurrentText(QStringLiteral("Weight"));
    QTest::qWait(300);
    EXPECT_FALSE(app.tests->charts()->data().dataForScattergram.empty());
    saveScreenshot(app.window, "norvatek-test-result.png");
    saveScreenshot(*app.tests->charts()->scattergramView(), "norvatek-scattergram.png");
    saveScreenshot(*app.tests->charts()->histogramView(), "norvatek-histogram.png");
}

// 10^5 normal pairs: the histogram's frequency axis ends a little above its largest bar (not at 1), and the
// scattergram draws its points in as many strengths as it takes for the density to show from the crowded
// middle out to the thin edges. Pictures: norvatek-histogram-many.png, norvatek-scattergram-many.png.
TEST_F(StatisticsTestsPanelTest, TheChartsOfManyNormalValuesShowTheirShape) {
    StatisticsWorkbench app;
    app.window.resize(1366, 768);
    app.window.tabView()->selectTabViewItem(app.window.modulePage(QStringLiteral("statistical_inference")));
    const auto file = root() / "normal.csv";
    {
        std::ofstream out(file);
        out << "Observation,x,y\n";
        for (int i = 0; i < 100000; ++i) {
            // Two uniform numbers in (0, 1) from golden-ratio sequences, made normal by Box-Muller.
            const double u = std::fmod(0.5 + 0.6180339887498949 * i, 1.0) * 0.999998 + 1e-6;
            const double v = std::fmod(0.5 + 0.7548776662466927 * i, 1.0);
            const double r = std::sqrt(-2.0 * std::log(u));
            out << i + 1 << ',' << r * std::cos(2.0 * M_PI * v) << ',' << r * std::sin(2.0 * M_PI * v)
                << '\n';
        }
    }
    app.pane->controller().setFilePathModel(file.string());
    app.pane->findChild<QPushButton*>(QStringLiteral("refreshDataButton"))->click();
    QCoreApplication::processEvents();
    WorkspaceChartsView* charts = app.tests->charts();
    charts->variablesPopup1()->setCurrentText(QStringLiteral("x"));
    charts->variablesPopup2()->setCurrentText(QStringLiteral("y"));
    app.pane->controller().selectHistogramVariable(0);  // x
    QTest::qWait(300);

    const QChart* histogram = charts->histogramView()->chart();
    const auto frequency = histogram->axes(Qt::Vertical);
    ASSERT_EQ(frequency.size(), 1);
    const double top = qobject_cast<const QValueAxis*>(frequency.front())->max();
    EXPECT_LT(top, 0.5);
    EXPECT_GT(top, charts->data().histogramValueYMax);
    // One series per strength of crowding. In the picture the yellow is brightest at the centre and dims
    // outward: the mean brightness of small patches at distance r on both axes.
    QChartView* view = charts->scattergramView();
    const QList<QAbstractSeries*> levels = view->chart()->series();
    ASSERT_GE(levels.size(), 3);
    const QImage picture = view->grab().toImage();
    const auto brightnessAt = [&](double r) {
        double sum = 0;
        int pixels = 0;
        for (const QPointF direction : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)}) {
            const QPointF onChart = view->chart()->mapToPosition(direction * r, levels.back());
            const QPoint at = view->mapFromScene(view->chart()->mapToScene(onChart));
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    const QColor c = picture.pixelColor(at + QPoint(dx, dy));
                    sum += (c.redF() + c.greenF()) / 2;
                    ++pixels;
                }
        }
        return sum / pixels;
    };
    const double centre = brightnessAt(0), inner = brightnessAt(1.5), outer = brightnessAt(2.5);
    EXPECT_GT(centre, inner + 0.05) << centre << " " << inner;
    EXPECT_GT(inner, outer + 0.1) << inner << " " << outer;
    saveScreenshot(*charts->histogramView(), "norvatek-histogram-many.png");
    saveScreenshot(*charts->scattergramView(), "norvatek-scattergram-many.png");
}

// Kendall's tau of 10^5 pairs (seconds of work) runs off the interface thread, as the application runs it:
// while it runs the window goes on with its events, the status line says what runs, a click on another
// control of the window is held off, and the stop button is heard: its question answered "Ok", the run
// ends with "Stopped by the user." and no result (the window was frozen for 7.8 s, the status line
// unchanged and the click on Stop lost).
TEST_F(StatisticsTestsPanelTest, ALongTestRunsOffTheInterfaceThreadAndStopEndsIt) {
    StatisticsWorkbench app;
    const OffThreadWork offThread;
    const auto file = root() / "pairs.csv";
    {
        std::ofstream out(file);
        out << "Observation,x,y\n";
        for (int i = 0; i < 100000; ++i)
            out << i + 1 << ',' << std::fmod(0.6180339887498949 * i, 1.0) << ','
                << std::fmod(0.7548776662466927 * i, 1.0) << '\n';
    }
    app.pane->controller().setFilePathModel(file.string());
    app.pane->findChild<QPushButton*>(QStringLiteral("refreshDataButton"))->click();
    app.pane->controller().xVariables({"X"});
    app.pane->controller().yVariables({"Y"});
    app.tests->nonparametricButton()->setChecked(false);
    app.tests->statisticPopup()->setCurrentText(QStringLiteral("Kendall's Tau: Two samples"));
    app.tests->testResultsView()->setPlainText(QStringLiteral("Earlier results"));
    alerts().clear();

    // Once the window has gone on with its events a while after the run began (the run reads its columns
    // first, on the interface thread, which takes long on a busy machine), the user clicks another control
    // and then Stop.
    int ticks = 0;
    QString shownWhileRunning;
    bool stopEnabled = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (++ticks != 20) return;
        shownWhileRunning = app.window.msgTxtFieldObj()->text();
        stopEnabled = app.window.executionModelStopButton()->isEnabled();
        QTest::mouseClick(app.tests->findChild<QPushButton*>(QStringLiteral("clearOutputButton")),
                          Qt::LeftButton);
        QTest::mouseClick(app.window.executionModelStopButton(), Qt::LeftButton);  // "Ok" stops
    });
    ticker.start(0);
    QTest::mouseClick(app.tests->runButton(), Qt::LeftButton);

    EXPECT_EQ(shownWhileRunning.toStdString(),
              "Kendall's Tau: Two samples  Running- Please Wait Until the Results are Shown (Stop ends it)");
    EXPECT_TRUE(stopEnabled);
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().title, "Please Select Ok to stop, and Continue to continue.");
    EXPECT_EQ(app.window.msgTxtFieldObj()->text(), QStringLiteral("Stopped by the user."));
    EXPECT_EQ(app.output(), QStringLiteral("Earlier results"));
}

// A run that ends while the stop question is open: the "Ok" that follows stops nothing, and the user is told
// so before the run's results, which are whole (the results came after "Ok" unexplained).
TEST_F(StatisticsTestsPanelTest, AnOkToStopARunThatHasEndedSaysItStoppedNothing) {
    StatisticsWorkbench app;
    const OffThreadWork offThread;
    // The work, once it has started off the interface thread and until its runner returns.
    std::atomic<bool> working{false};
    const auto runner = platform::setBackgroundRunner([&working](const std::function<void()>& work) {
        runOffThread([&] {
            working = true;
            work();
        });
        working = false;
    });
    // The question stays open until the work has ended; then the recording answers it ("Ok").
    const platform::AlertHandler recording = platform::setAlertHandler({});
    platform::setAlertHandler([&recording](const platform::AlertRequest& request) {
        if (request.title == "Please Select Ok to stop, and Continue to continue.") {
            while (!offThreadWorkEnded()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return recording(request);
    });
    const auto file = root() / "pairs.csv";
    {
        std::ofstream out(file);
        out << "Observation,x,y\n";
        for (int i = 0; i < 2000; ++i)
            out << i + 1 << ',' << std::fmod(0.6180339887498949 * i, 1.0) << ','
                << std::fmod(0.7548776662466927 * i, 1.0) << '\n';
    }
    app.pane->controller().setFilePathModel(file.string());
    app.pane->findChild<QPushButton*>(QStringLiteral("refreshDataButton"))->click();
    app.pane->controller().xVariables({"X"});
    app.pane->controller().yVariables({"Y"});
    app.tests->nonparametricButton()->setChecked(false);
    app.tests->statisticPopup()->setCurrentText(QStringLiteral("Kendall's Tau: Two samples"));
    alerts().clear();

    bool clicked = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (clicked || !working) return;
        clicked = true;
        QTest::mouseClick(app.window.executionModelStopButton(), Qt::LeftButton);
    });
    ticker.start(0);
    QTest::mouseClick(app.tests->runButton(), Qt::LeftButton);
    ticker.stop();
    platform::setAlertHandler(recording);
    platform::setBackgroundRunner(runner);

    ASSERT_TRUE(clicked);
    ASSERT_GE(alerts().count(), 2u);
    EXPECT_EQ(alerts().alerts()[0].title, "Please Select Ok to stop, and Continue to continue.");
    EXPECT_EQ(alerts().alerts()[1].title, "The Run Had Already Ended");
    EXPECT_FALSE(platform::stopRequested());
    EXPECT_NE(app.window.msgTxtFieldObj()->text(), QStringLiteral("Stopped by the user."));
    EXPECT_THAT(app.output().toStdString(), ::testing::HasSubstr("Kendall"));
}

// The charts narrowed beside a wide analysis-of-variance table on a small laptop screen (1366 x 768), or on
// a large one at scale 1.5 (1280 x 720 points), show their titles whole, on more lines where one is too
// narrow. They were cut ("Variables Sc...", "Histogram of...") until the split was dragged back; where the
// title as a whole just fitted its line by the font's own measure, the chart, which measures its box,
// cut it still ("Variables Scattergr..." in Liberation Sans). How far the table narrows the charts depends
// on the font, but it does at one of the two sizes.
TEST_F(StatisticsTestsPanelTest, TheChartsTitlesBesideAWideTableAreSeenWhole) {
    bool narrowed = false;
    for (const QSize size : {norvatek::testing::smallScreenSize(), QSize(1280, 720)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        StatisticsWorkbench app;
        app.window.resize(size);
        app.window.tabView()->selectTabViewItem(app.window.modulePage(QStringLiteral("statistical_inference")));
        app.loadVariables();
        WorkspaceChartsView* charts = app.tests->charts();
        QCoreApplication::processEvents();
        const int before = charts->width();
        app.tests->nonparametricButton()->setChecked(true);
        app.tests->statisticPopup()->setCurrentText(QStringLiteral("Anova: Factorial"));
        QTest::mouseClick(app.tests->runButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        narrowed = narrowed || charts->width() < before;
        const QString variable =
            QString::fromStdString(*app.pane->controller().comboHistVariables().selectedItem());
        const std::pair<QChartView*, QString> titles[] = {
            {charts->scattergramView(), QStringLiteral("Variables Scattergram")},
            {charts->histogramView(), QStringLiteral("Histogram of ") + variable}};
        for (const auto& [view, title] : titles) {
            QStringList shown;
            for (const auto& [text, item] : norvatek::testing::detail::chartTexts(*view)) {
                QString line = text;
                shown << line.replace(QChar::LineSeparator, QLatin1Char(' ')).simplified();
            }
            EXPECT_TRUE(shown.contains(title))
                << title.toStdString() << " in " << shown.join(" | ").toStdString();
        }
        EXPECT_THAT(norvatek::testing::elidedTexts(*charts), ::testing::IsEmpty());
        saveScreenshot(app.window, norvatek::testing::sizedName("norvatek-chart-titles", size).c_str());
    }
    EXPECT_TRUE(narrowed) << "the table took no room from the charts";
}

// Beside the one-way analysis-of-variance table on a small laptop screen, and in 1280 x 720 points (a large
// screen at scale 1.5), the narrowed charts draw only what they can show whole: no axis label, axis title or
// chart title is cut short: their axes' texts are set smaller, and an axis title left out where even so it
// would be cut. The histogram's frequency labels read "...", its frequency title stood as a column of dots
// and an axis title was cut ("Sepal....").
TEST_F(StatisticsTestsPanelTest, TheChartsLabelsBesideAOneWayTableAreSeenWhole) {
    for (const QSize size : {norvatek::testing::smallScreenSize(), QSize(1280, 720)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        StatisticsWorkbench app;
        app.window.resize(size);
        app.window.tabView()->selectTabViewItem(
            app.window.modulePage(QStringLiteral("statistical_inference")));
        app.loadVariables();
        app.tests->nonparametricButton()->setChecked(true);
        app.tests->statisticPopup()->setCurrentText(QStringLiteral("Anova: One-Way"));
        QTest::mouseClick(app.tests->runButton(), Qt::LeftButton);
        WorkspaceChartsView* charts = app.tests->charts();
        // The sample's charts, then those of a dataset with long names loaded beside the table.
        for (const bool longNames : {false, true}) {
            SCOPED_TRACE(longNames ? "long names" : "the sample");
            if (longNames) {
                const auto file = root() / "long-names.csv";
                std::ofstream(file)
                    << "Observation,Sepal.Length.cm,Sepal.Width.cm\n1,5.1,3.5\n2,4.9,3.0\n3,4.7,3.2\n"
                       "4,4.6,3.1\n5,5.0,3.6\n6,5.4,3.9\n7,6.3,2.5\n";
                app.pane->controller().setFilePathModel(file.string());
                app.pane->findChild<QPushButton*>(QStringLiteral("refreshDataButton"))->click();
                QCoreApplication::processEvents();
                charts->variablesPopup1()->setCurrentIndex(charts->variablesPopup1()->count() - 2);
                charts->variablesPopup2()->setCurrentIndex(charts->variablesPopup2()->count() - 1);
                ASSERT_TRUE(charts->variablesPopup1()->currentText().startsWith(QStringLiteral("Sepal")));
            }
            for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();  // each layout of a chart in turn
            ASSERT_FALSE(charts->data().dataForHistogram.empty());
            EXPECT_THAT(norvatek::testing::elidedTexts(*charts), ::testing::IsEmpty());
            EXPECT_THAT(norvatek::testing::overlappingLabels(*charts), ::testing::IsEmpty());
            // The frequency axis, left of the plot, still has labels to read.
            int frequencies = 0;
            const QRectF plot = charts->histogramView()->chart()->plotArea();
            for (const auto& [text, item] : norvatek::testing::detail::chartTexts(*charts->histogramView()))
                if (norvatek::testing::detail::isNumber(text) &&
                    item->sceneBoundingRect().right() <= plot.left())
                    ++frequencies;
            EXPECT_GE(frequencies, 2);
        }
        saveScreenshot(app.window, norvatek::testing::sizedName("norvatek-one-way-charts", size).c_str());
    }
}

// A histogram of nine bars (R's airquality, Ozone) on a small laptop screen (1366 x 768), or on a large one
// at scale 1.5 (1280 x 720 points): the histogram's title and axes show whole and no two of its texts lie
// over each other.
TEST_F(StatisticsTestsPanelTest, AHistogramOfNineBarsIsSeenWholeOnASmallLaptopScreen) {
    StatisticsWorkbench app;
    app.window.resize(norvatek::testing::smallScreenSize());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
    app.window.tabView()->selectTabViewItem(app.window.modulePage(QStringLiteral("statistical_inference")));
    app.pane->controller().setFilePathModel(std::string(NORVATEK_FIXTURES_DIR) + "/app/airquality.csv");
    app.pane->findChild<QPushButton*>(QStringLiteral("refreshDataButton"))->click();
    WorkspaceChartsView* charts = app.tests->charts();
    const int ozone = charts->variablesPopup1()->findText(QStringLiteral("Ozone"));
    ASSERT_GE(ozone, 0);
    charts->variablesPopup1()->setCurrentIndex(ozone);
    ASSERT_TRUE(QTest::qWaitFor([&] { return charts->data().dataForHistogram.size() == 9; }, 30000))
        << charts->data().dataForHistogram.size() << " bars";
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();  // each layout of a chart in turn
    EXPECT_THAT(norvatek::testing::elidedTexts(*charts), ::testing::IsEmpty());
    EXPECT_THAT(norvatek::testing::overlappingLabels(*charts), ::testing::IsEmpty());
    saveScreenshot(app.window,
                   norvatek::testing::sizedName("norvatek-histogram-nine-bars", app.window.size()).c_str());
}
