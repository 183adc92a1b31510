// The big-data pane's widgets over the controller: the summary job started by the OK button on the sample
// data split into a native master and an incoming CSV file, the classification run from the widgets, and
// the pane's place in the main window.

#include "PressedAgain.h"
#include "Screenshots.h"
#include "ShellFixture.h"
#include "ShownAtAlert.h"
#include "app/bigdata/BigDataPane.h"
#include "app/shell/MainWindow.h"
#include "bigdatawindows/Messages.h"
#include "data/core/InstancesDataset.h"
#include "textwindows/TextProcessController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest/QTest>

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

using namespace norvatek;
using norvatek::testing::saveScreenshot;
using BigDataPaneWindow = norvatek::testing::ShellTest;
using Screenshot = norvatek::testing::ShellTest;

namespace {

const std::string kFixtures = std::string(NORVATEK_FIXTURES_DIR) + "/bigdatawindows/";

template <class W>
W* child(QWidget& pane, const char* name) {
    auto* w = pane.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

void clickButton(QWidget& pane, const char* name) {
    auto* b = child<QPushButton>(pane, name);
    ASSERT_TRUE(b->isEnabled()) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

// Fills the paths as a user would, with the principal components.
void fillPaths(BigDataPane& pane) {
    auto* master = child<QLineEdit>(pane, "bigDataPath");
    master->setText(QString::fromStdString(kFixtures + "master150.zorid"));
    pane.selectBigDataPath();
    child<QCheckBox>(pane, "zoridFormat")->setChecked(false);
    child<QLineEdit>(pane, "incomingDataPath")->setText(QString::fromStdString(kFixtures + "incoming50.csv"));
    child<QCheckBox>(pane, "_pcaButton")->setChecked(true);
}

// Fills the paths and runs the summary job.
void runSummary(BigDataPane& pane) {
    fillPaths(pane);
    clickButton(pane, "_csvBigDataOptionsOK");
}

// Chooses the dependent variable and runs the model.
void classify(BigDataPane& pane, const char* dependent, const char* model) {
    child<QComboBox>(pane, "dependentVariable")->setCurrentText(QString::fromLatin1(dependent));
    pane.selectDependent();
    child<QComboBox>(pane, "bigDataModelName")->setCurrentText(QString::fromLatin1(model));
    clickButton(pane, "_runClassifierButton");
}

}  // namespace

TEST_F(BigDataPaneWindow, OkRunsTheSummaryJobIntoTheOutputView) {
    BigDataPane pane;
    std::shared_ptr<InstancesDataset> handedOver;
    pane.setTextModelDataHandOff([&](std::shared_ptr<InstancesDataset> d) { handedOver = std::move(d); });
    pane.resize(1200, 760);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    EXPECT_FALSE(child<QPushButton>(pane, "_csvBigDataOptionsOK")->isEnabled());
    runSummary(pane);

    // "Continue >>" at the master's, the incoming data's and the class index's questions.
    EXPECT_TRUE(alerts().contains(bigdatamsg::kMasterFormatTitle));
    EXPECT_TRUE(alerts().contains(bigdatamsg::kProcessingCSVTitle));
    EXPECT_TRUE(alerts().contains(bigdatamsg::kClassIndexTitle));
    ASSERT_TRUE(handedOver);
    EXPECT_EQ(handedOver->numInstances(), 200);

    const QString view = child<QTextEdit>(pane, "outputStatsView")->toPlainText();
    // R cor() of the 200 rows without the class, sprintf("%9.7f") and a blank per cell.
    std::ifstream reference(kFixtures + "correlation_reference.txt");
    std::string expected((std::istreambuf_iterator<char>(reference)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(view.contains(QString::fromStdString(expected + "Visits \n"))) << view.toStdString();
    // The empty fields give the filter's defaults: components covering 95% of the variance.
    EXPECT_TRUE(view.contains(QStringLiteral("Principal Components Analysis")));
    EXPECT_EQ(pane.controller().pcaOptions(), (std::vector<std::string>{"-R .95", "-A 5", "-M -1"}));

    // The dependent variable unlocks the browser and the run.
    auto* dependent = child<QComboBox>(pane, "dependentVariable");
    ASSERT_TRUE(dependent->isEnabled());
    ASSERT_EQ(dependent->count(), 12);
    EXPECT_FALSE(child<QPushButton>(pane, "_runClassifierButton")->isEnabled());
    classify(pane, "Weight", bigdatamsg::kSGDModel);
    auto* browser = child<QListWidget>(pane, "variablesBrowser");
    EXPECT_EQ(browser->count(), 11);
    EXPECT_TRUE(browser->findItems(QStringLiteral("Weight"), Qt::MatchExactly).isEmpty());
    // The rows stream into the learner unnormalised: at its default learning rate the squared loss's weights
    // leave the finite numbers. That is the run's failure with its reason, no model printed from them.
    EXPECT_TRUE(alerts().contains(bigdatamsg::kRunFailedTitle, bigdatamsg::kRunFailedText));
    EXPECT_FALSE(alerts().contains(bigdatamsg::kFinishedRunTitle));
    const QString after = child<QTextEdit>(pane, "outputStatsView")->toPlainText();
    EXPECT_TRUE(after.startsWith(view));
    const QString run = after.mid(view.size());
    EXPECT_TRUE(run.contains(QStringLiteral("Stochastic Gradient Descent with Squared Loss (Regression)")));
    EXPECT_TRUE(run.contains(QStringLiteral("the learning rate 0.01 is too large for the scale of the data")));
    EXPECT_FALSE(run.contains(QStringLiteral("Stochastic Gradient Descent (SGD) Model:")));
    EXPECT_FALSE(run.contains(QStringLiteral("-nan")));
}

// One run at a time: OK pressed again while the summary job asks its first question (where a double click's
// second press is delivered) starts nothing; the options' buttons and boxes are disabled meanwhile and
// enabled after the one job.
TEST_F(BigDataPaneWindow, OkPressedAgainWhileTheJobRunsStartsNothing) {
    BigDataPane pane;
    fillPaths(pane);
    auto* ok = child<QPushButton>(pane, "_csvBigDataOptionsOK");
    const std::vector<QWidget*> controls = {
        ok, child<QPushButton>(pane, "_csvBigDataOptionsReset"), child<QLineEdit>(pane, "bigDataPath"),
        child<QCheckBox>(pane, "zoridFormat"), child<QCheckBox>(pane, "_pcaButton")};
    const auto status = std::make_shared<norvatek::testing::StatusCounted>(bigdatamsg::kFinishedMaster);
    const auto previous = platform::setStatusHandler(status);
    {
        norvatek::testing::PressedAgain again(
            norvatek::testing::PressedAgain::At::FirstQuestion, [ok] { ok->click(); }, controls);
        const auto before = again.enabledNow();
        EXPECT_EQ(before, std::vector<bool>(controls.size(), true));
        clickButton(pane, "_csvBigDataOptionsOK");
        EXPECT_TRUE(again.pressed());
        EXPECT_EQ(again.enabledWhileRunning(), std::vector<bool>(controls.size(), false));
        EXPECT_EQ(again.enabledNow(), before);
    }
    platform::setStatusHandler(previous);
    EXPECT_EQ(status->times, 1);
}

// The classification's closing alert ("Check the error in the output viewer") comes over the run's report:
// it came over the view as it was before the run.
TEST_F(BigDataPaneWindow, TheClassificationsClosingAlertComesOverItsReport) {
    BigDataPane pane;
    runSummary(pane);
    auto* view = child<QTextEdit>(pane, "outputStatsView");
    const std::string summary = view->toPlainText().toStdString();
    const norvatek::testing::ShownAtAlert seen(bigdatamsg::kRunFailedTitle,
                                               [view] { return view->toPlainText().toStdString(); });
    classify(pane, "Weight", bigdatamsg::kSGDModel);
    ASSERT_EQ(seen.seen().size(), 1u);
    EXPECT_NE(seen.seen().front(), summary);
    EXPECT_THAT(seen.seen().front(), ::testing::HasSubstr("the learning rate 0.01 is too large"));
}

// A field of the pane that needs a number and holds "1,5" or "abc" is named in one alert and nothing runs: the
// principal components' fields at OK, the sample size and the folds at the run (which read "abc" as 0).
TEST_F(BigDataPaneWindow, ANumberFieldThatHoldsOtherTextIsNamedAndNothingRuns) {
    BigDataPane pane;
    pane.resize(1200, 760);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    auto* output = child<QTextEdit>(pane, "outputStatsView");
    const auto refusedOnce = [&](const char* label, const char* text, const QString& shown) {
        ASSERT_EQ(alerts().count(), 1u) << label << " " << text;
        EXPECT_EQ(alerts().last().title, "Not a Number");
        EXPECT_EQ(alerts().last().informativeText,
                  std::string("The field \"") + label + "\" needs a number, written with \".\" as its decimal point: \"" +
                      text + "\" is not one.");
        EXPECT_EQ(output->toPlainText(), shown) << label << " " << text;
    };
    const struct {
        const char* field;
        const char* label;
        bool summary;  // read by the summary's OK, else by the run
    } cases[] = {
        {"_pcaAttributesField", "Variance", true},      {"_pcaMaxAttributesField", "Names", true},
        {"_pcaRetainAttributesField", "Components", true}, {"_csvSampleSize", "Sampling", false},
        {"_csvNumberOfFolds", "Fold number", false},    {"_csvNumberTotalFolds", "Total number of folds", false},
    };
    child<QLineEdit>(pane, "bigDataPath")->setText(QString::fromStdString(kFixtures + "master150.zorid"));
    pane.selectBigDataPath();
    child<QCheckBox>(pane, "zoridFormat")->setChecked(false);
    child<QLineEdit>(pane, "incomingDataPath")->setText(QString::fromStdString(kFixtures + "incoming50.csv"));
    child<QCheckBox>(pane, "_pcaButton")->setChecked(true);
    bool summarised = false;
    for (const auto& c : cases) {
        if (!c.summary && !summarised) {
            alerts().clear();
            runSummary(pane);
            ASSERT_FALSE(alerts().contains("Not a Number"));
            child<QComboBox>(pane, "dependentVariable")->setCurrentText(QStringLiteral("Weight"));
            pane.selectDependent();
            child<QComboBox>(pane, "bigDataModelName")->setCurrentText(QString::fromLatin1(bigdatamsg::kSGDModel));
            child<QCheckBox>(pane, "_csvUseReservoirSampingButton")->setChecked(true);
            summarised = true;
        }
        auto* field = child<QLineEdit>(pane, c.field);
        for (const char* text : {"1,5", "abc"}) {
            field->setText(QString::fromLatin1(text));
            const QString shown = output->toPlainText();
            alerts().clear();
            if (c.summary) {
                clickButton(pane, "_csvBigDataOptionsOK");
            } else {
                clickButton(pane, "_runClassifierButton");
            }
            refusedOnce(c.label, text, shown);
        }
        field->clear();
    }
}

TEST_F(Screenshot, BigDataPaneAfterTheSummaryAndAClassification) {
    NORVATEK_SKIP_WITHOUT_SCREENSHOTS();
    BigDataPane pane;
    pane.resize(1200, 760);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    runSummary(pane);
    saveScreenshot(pane, "norvatek-bigdata-summary.png");
    child<QCheckBox>(pane, "_classifierButton")->setChecked(true);
    classify(pane, "Weight", bigdatamsg::kSGDModel);
    saveScreenshot(pane, "norvatek-bigdata-classification.png");
}

TEST_F(BigDataPaneWindow, StopButtonDuringTheJobShowsNoReport) {
    MainWindow window;
    auto* tabs = window.modulePage(QStringLiteral("bayesian_bigdata_text"))
                     ->findChild<QTabWidget*>(QStringLiteral("bayesianBigDataTextTabs"));
    ASSERT_NE(tabs, nullptr);
    auto* pane = tabs->findChild<BigDataPane*>();
    ASSERT_NE(pane, nullptr);
    // The stop button is pressed while the incoming data's question is up.
    const auto previous = platform::setAlertHandler([](const platform::AlertRequest& request) {
        if (request.title == bigdatamsg::kProcessingCSVTitle) platform::requestStop();
        return 0;
    });
    runSummary(*pane);
    platform::setAlertHandler(previous);
    EXPECT_EQ(platform::currentStatusMessage(), bigdatamsg::kStopped);
    EXPECT_TRUE(child<QTextEdit>(*pane, "outputStatsView")->toPlainText().isEmpty());
}

TEST_F(BigDataPaneWindow, TheJoinedRowsBecomeTheTextModulesDatasetInTheMainWindow) {
    MainWindow window;
    auto* pane = window.modulePage(QStringLiteral("bayesian_bigdata_text"))->findChild<BigDataPane*>();
    ASSERT_NE(pane, nullptr);
    TextProcessController::setClassModelData(nullptr);
    runSummary(*pane);
    const auto handedOver = TextProcessController::getModelData();
    ASSERT_TRUE(handedOver);
    EXPECT_EQ(handedOver->numInstances(), 200);
    TextProcessController::setClassModelData(nullptr);
}
