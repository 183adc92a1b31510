// Every module tab as a new user meets it, on a small laptop screen (1366 x 768), a middling one (1400 x
// 900) and a large one (1920 x 1080), after a run in it: each table shows its rows (up to a dozen) without
// scrolling, every field its whole value, every button its whole title, and no number or label is cut short
// or lies over another. The pictures (norvatek-tab-<name>.png at 1366 x 768, and at the other sizes) are
// saved for a person to look at.

#include "ModelWindowWorkbench.h"
#include "Readability.h"
#include "Screenshots.h"
#include "ShellFixture.h"
#include "app/explorer/DistributionBrowser.h"
#include "app/explorer/ZoridStatDistributionPreferences.h"
#include "app/model/DynamicRegressionAnalysisView.h"
#include "app/shell/ElidedLabel.h"
#include "app/shell/TabView.h"
#include "app/workspace/StatisticsTestsPanel.h"
#include "app/workspace/WorkspaceChartsView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest/QTest>

#include <gmock/gmock.h>

#include <QTableView>
#include <QTableWidget>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

using namespace norvatek;
using namespace norvatek::testing;
using ::testing::IsEmpty;

namespace {

// A file name's part from a tab's label: lower case, words joined by "-".
std::string slug(const QString& label) {
    std::string out;
    for (const QChar c : label.toLower()) {
        if (c.isLetterOrNumber())
            out += static_cast<char>(c.toLatin1());
        else if (!out.empty() && out.back() != '-')
            out += '-';
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out;
}

class Readable : public ShellTest {
protected:
    // Shows the tab (and, inside it, the module tab `inner` when given) at both sizes and checks it.
    void checkTab(ModelWindowWorkbench& app, const char* module, QWidget* inner, const std::string& name) {
        app.window.tabView()->setCurrentWidget(app.window.modulePage(QString::fromLatin1(module)));
        if (inner)
            if (auto* tabs = qobject_cast<QTabWidget*>(inner->parentWidget()->parentWidget()))
                tabs->setCurrentWidget(inner);
        // 1280 x 720 is 1920 x 1080 at scale 1.5.
        for (const QSize size : {QSize(1366, 768), QSize(1280, 720), QSize(1400, 900), QSize(1920, 1080)}) {
            SCOPED_TRACE(name + " at " + std::to_string(size.width()) + " x " +
                         std::to_string(size.height()));
            app.window.resize(size);
            QTest::qWait(300);
            // A loaded machine may take longer to draw and fit the charts of many rows.
            (void)QTest::qWaitFor(
                [&app] {
                    return crampedTables(app.window).empty() && cutFields(app.window).empty() &&
                           cutButtons(app.window).empty() && buttonsOutOfView(app.window).empty() &&
                           cutChoices(app.window).empty() &&
                           elidedTexts(app.window).empty() &&
                           overlappingLabels(app.window).empty();
                },
                3000);
            // The window fits the screen: no pane asks for more room than it has.
            EXPECT_LE(app.window.width(), size.width());
            EXPECT_THAT(crampedTables(app.window), IsEmpty());
            EXPECT_THAT(cutFields(app.window), IsEmpty());
            EXPECT_THAT(cutButtons(app.window), IsEmpty());
            EXPECT_THAT(buttonsOutOfView(app.window), IsEmpty());
            EXPECT_THAT(cutChoices(app.window), IsEmpty());
            EXPECT_THAT(elidedTexts(app.window), IsEmpty());
            EXPECT_THAT(overlappingLabels(app.window), IsEmpty());
            const std::string suffix =
                size.width() == 1366 ? "" : "-" + std::to_string(size.width()) + "x" + std::to_string(size.height());
            saveScreenshot(app.window, ("norvatek-tab-" + name + suffix + ".png").c_str());
        }
    }
};

}  // namespace

TEST_F(Readable, StatisticsTabAfterATest) {
    ModelWindowWorkbench app;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
    app.window.tabView()->setCurrentWidget(app.window.modulePage(QStringLiteral("statistical_inference")));
    auto* tests = app.pane->findChild<StatisticsTestsPanel*>();
    ASSERT_NE(tests, nullptr);
    app.pane->controller().xVariables({"Before"});
    app.pane->controller().yVariables({"After"});
    tests->nonparametricButton()->setChecked(true);
    tests->statisticPopup()->setCurrentText(QStringLiteral("T-Test: Paired Samples With Equal Variances"));
    tests->runButton()->click();
    tests->charts()->variablesPopup1()->setCurrentText(QStringLiteral("Height"));
    tests->charts()->variablesPopup2()->setCurrentText(QStringLiteral("Weight"));
    checkTab(app, "statistical_inference", app.pane, "statistical_inference-statistics-after-a-test");
}

// A dataset of 10^5 rows whose first variable is Reaction, kept as CSV: the selected variable's fields show
// "Reaction" and "100000" whole (they showed "eaction" and ".00000").
TEST_F(Readable, StatisticsTabWithALargeDataset) {
    ModelWindowWorkbench app;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
    const std::string file = (root() / "reaction.csv").string();
    {
        std::ofstream out(file);
        out << "Reaction,Days\n";
        for (int i = 0; i < 100000; ++i) out << 200 + i % 267 << "," << i % 10 << "\n";
    }
    app.keepCsv(alerts(), file);
    ASSERT_EQ(app.pane->findChild<QLineEdit*>(QStringLiteral("sampleSizeField"))->text(), QStringLiteral("100000"));
    ASSERT_EQ(app.pane->findChild<QLineEdit*>(QStringLiteral("variableNameField"))->text(), QStringLiteral("Reaction"));
    checkTab(app, "statistical_inference", app.pane, "statistical_inference-statistics-large-dataset");
}

// A dataset named after a text run's filter and its options: the Dataset box shows the name cut with an
// ellipsis and whole in its tip, and the tables beside it keep the widths they have with a short name (the
// whole name widened the box and squeezed the data, variables and statistics tables to 60-80 pixels).
TEST_F(Readable, StatisticsTabWithALongDatasetName) {
    ModelWindowWorkbench app;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
    app.window.tabView()->setCurrentWidget(app.window.modulePage(QStringLiteral("statistical_inference")));
    app.window.resize(1366, 768);
    const auto load = [&](const std::string& name) {
        const std::string file = (root() / name).string();
        std::ofstream(file) << "Reaction,Days\n250.8,0\n259.2,1\n251.1,2\n321.4,3\n356.9,4\n";
        app.keepCsv(alerts(), file);
        QTest::qWait(300);
    };
    const auto widths = [&] {
        const QWidget* tables[] = {app.pane->dataTable(), app.pane->variablesTable(),
                                   app.pane->statisticsTable()};
        std::vector<int> shown;
        for (const QWidget* table : tables) shown.push_back(table->width());
        return shown;
    };
    // On a busy machine the layout can still be moving when the load's own wait ends: measure once the
    // widths hold over a few rounds of events.
    const auto settledWidths = [&] {
        std::vector<int> last = widths();
        for (int round = 0; round < 50; ++round) {
            QTest::qWait(100);
            const std::vector<int> now = widths();
            if (now == last) break;
            last = now;
        }
        return last;
    };
    load("short.csv");
    const std::vector<int> before = settledWidths();

    const std::string name =
        "texts_StringToWordVector-range-strings 1 -word-keep 300-prune-rate -1.0 -minimum-frequency 1 "
        "-stemmer LovinsStemmer -stopwords-handler Rainbow -tokenizer WordTokenizer.csv";
    load(name);
    const ElidedLabel* label = app.pane->dataSetName();
    EXPECT_EQ(label->fullText().toStdString(), name);
    EXPECT_EQ(label->toolTip().toStdString(), name);
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
    EXPECT_EQ(settledWidths(), before);
    checkTab(app, "statistical_inference", app.pane, "statistical_inference-statistics-long-dataset-name");
}

// Every module tab and every tab inside it, with the sample dataset imported as native data (so that the
// model windows are enabled): norvatek-tab-<module>-<tab>.png.
TEST_F(Readable, EveryModuleTabWithNativeData) {
    ModelWindowWorkbench app;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
    app.importSample(alerts());
    for (const char* module :
         {"statistical_inference", "regression_econometrics", "segmentation", "bayesian_bigdata_text"}) {
        QWidget* page = app.window.modulePage(QString::fromLatin1(module));
        for (QTabWidget* tabs : page->findChildren<QTabWidget*>()) {
            // The module's own tabs, not those inside its panes.
            bool inner = false;
            for (QWidget* w = tabs->parentWidget(); w && w != page; w = w->parentWidget())
                inner = inner || qobject_cast<QTabWidget*>(w);
            if (inner) continue;
            for (int i = 0; i < tabs->count(); ++i)
                checkTab(app, module, tabs->widget(i), std::string(module) + "-" + slug(tabs->tabText(i)));
        }
    }
}

// The regression window with its longest model chosen: the pop-up shows the model's whole name (at scale 1.5
// it showed "Generalized Linear Model With S") and the variable lists their whole entries.
TEST_F(Readable, RegressionWithTheLongestModel) {
    ModelWindowWorkbench app;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
    app.importSample(alerts());
    auto* window = app.window.findChild<DynamicRegressionAnalysisView*>();
    ASSERT_NE(window, nullptr);
    auto* model = window->findChild<QComboBox*>(QStringLiteral("modelSelectionPopup"));
    ASSERT_NE(model, nullptr);
    const int spline = model->findText(QStringLiteral("Generalized Linear Model With Spline"));
    ASSERT_GE(spline, 0);
    model->setCurrentIndex(spline);
    emit model->activated(spline);
    checkTab(app, "regression_econometrics", window, "regression_econometrics-regression-longest-model");
}

// The distribution explorer after a distribution over a range much wider than the charts: the labels of
// both axes stay whole.
TEST_F(Readable, DistributionsTabOverAWideRange) {
    ModelWindowWorkbench app;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
    auto* explorer = app.window.findChild<ZoridStatDistributionPreferences*>();
    ASSERT_NE(explorer, nullptr);
    app.window.tabView()->setCurrentWidget(app.window.modulePage(QStringLiteral("statistical_inference")));
    const QListWidget* list = explorer->discreteDistributionBrowser()->column(0);
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text() == QLatin1String("Poisson"))
            explorer->discreteDistributionBrowser()->selectRow(0, row);
    explorer->inputMatrixRow(7)->setText(QStringLiteral("1000"));  // lambda
    explorer->inputLowerRangeText()->setText(QStringLiteral("0"));
    explorer->inputUpperRangeText()->setText(QStringLiteral("190000"));
    explorer->variableLowerText()->setText(QStringLiteral("900"));
    explorer->variableUpperText()->setText(QStringLiteral("1100"));
    alerts().clear();
    explorer->takeInputValue();
    ASSERT_TRUE(alerts().empty()) << alerts().last().title << ": " << alerts().last().informativeText;
    checkTab(app, "statistical_inference", explorer, "statistical_inference-distributions-wide-range");
}
