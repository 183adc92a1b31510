// The Bayes models window on the sample data (Group and Sex nominal): runs set up and started through the
// controls, each report checked against the same learner evaluated alone, the network drawn from its BIF
// text, a stop during a search, and screenshots.
#include "PressedAgain.h"
#include "ReportMask.h"
#include "Screenshots.h"
#include "ShellFixture.h"
#include "ShownAtAlert.h"

#include "app/bayes/BayesModelsWindow.h"
#include "app/bayes/BayesOptionsWindow.h"
#include "app/bayes/BayesVisualizationWindow.h"
#include "app/shell/MainWindow.h"
#include "app/shell/VozazovStatAppDelegate.h"
#include "app/visual/AtlasCanvasView.h"
#include "app/workspace/DynamicStatisticsPane.h"
#include "bayesnet/BayesNet.h"
#include "bayesnet/BayesNetEstimator.h"
#include "bayesnet/EditableBayesNet.h"
#include "bayesnet/K2.h"
#include "bayesnet/Messages.h"
#include "bayeswindows/BayesModelsOptionsController.h"
#include "bayeswindows/Messages.h"
#include "classifiers/bayes/NaiveBayes.h"
#include "data/Messages.h"
#include "data/core/InstancesDataset.h"
#include "graphlayout/ATNode.h"
#include "graphlayout/ATSystemState.h"
#include "platform/Random.h"
#include "platform/StatusLine.h"
#include "workspace/DynamicStatisticsController.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <gmock/gmock.h>

#include <fstream>
#include <iterator>
#include <regex>

#include <algorithm>
#include <regex>
#include <set>

namespace norvatek::testing {
namespace {

using ::testing::HasSubstr;
using namespace bayeswinmsg;


// The sample data through the workspace's import, with Group and Sex nominal.
std::unique_ptr<DynamicStatisticsController> loadSampleData(platform::RecordingAlerts& alerts) {
    WorkspaceServices services;
    const std::string path = std::string(NORVATEK_SHARED_DATA_DIR) + "/TestData.csv";
    services.openFile = [path] { return OpenPanelResult{OpenPanelResult::Outcome::Chosen, path}; };
    auto workspace = std::make_unique<DynamicStatisticsController>(services);
    alerts.scriptAnswer(1);  // "Make Zorid"
    workspace->loadExistingDataModel();
    workspace->csvFields().nominal = "2-3";
    workspace->csvOk();
    alerts.clear();
    return workspace;
}

void activate(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

void click(QButtonGroup* group, int id) { group->button(id)->click(); }

void choosePredictors(BayesModelsWindow& window, const std::set<QString>& names) {
    auto* browser = window.variablesBrowser();
    for (int i = 0; i < browser->count(); ++i) browser->item(i)->setSelected(names.count(browser->item(i)->text()) > 0);
}

class BayesModelsWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        m_window = std::make_unique<BayesModelsWindow>();
        m_window->resize(1200, 800);
        m_workspace = loadSampleData(alerts());
        ASSERT_EQ(DynamicStatisticsController::getZoridFormat(), "zorid");
    }
    void TearDown() override {
        m_window.reset();
        m_workspace.reset();
        ShellTest::TearDown();
    }

    void choosePredictors(const std::set<QString>& names) { norvatek::testing::choosePredictors(*m_window, names); }
    // Set-up through the button, then OK in the options window.
    BayesOptionsWindow& setUp() {
        QTest::mouseClick(m_window->setupModelButton(), Qt::LeftButton);
        auto* options = m_window->optionsWindow();
        EXPECT_TRUE(options && options->isVisible());
        return *options;
    }
    void run() {
        EXPECT_TRUE(m_window->runModelButton()->isEnabled());
        QTest::mouseClick(m_window->runModelButton(), Qt::LeftButton);
    }

    std::unique_ptr<DynamicStatisticsController> m_workspace;
    std::unique_ptr<BayesModelsWindow> m_window;
};

TEST_F(BayesModelsWindowTest, NaiveBayesWithTenFoldCrossValidationReportsWhatTheLearnerGivesAlone) {
    activate(m_window->bayesModels(), QString::fromUtf8(kNaiveBayes));
    activate(m_window->dependentVariable(), QStringLiteral("Group"));
    choosePredictors({"Age", "Height", "Weight", "Before", "After"});
    click(m_window->validationMatrix(), 1);
    m_window->seedField()->setText(QStringLiteral("7"));
    m_window->runsCombobox()->setCurrentText(QStringLiteral("10"));
    auto& options = setUp();
    EXPECT_TRUE(options.control("useKernelEstimates")->isEnabled());
    EXPECT_FALSE(options.control("maxNrOfParents")->isEnabled());
    QTest::mouseClick(options.okButton(), Qt::LeftButton);
    EXPECT_FALSE(options.isVisible());
    run();

    const auto& model = m_window->model();
    ASSERT_EQ(model.outputFilelist().size(), 1u);
    EXPECT_EQ(m_window->outputTable()->count(), 1);
    EXPECT_THAT(m_window->outputTable()->item(0)->text().toStdString(), HasSubstr("zorid_Naive Bayes_"));
    EXPECT_THAT(model.bayesOptions(), ::testing::ElementsAre("-s 7", "-x 10"));
    const std::string report = model.outputResults();
    EXPECT_THAT(m_window->testResultsView()->toPlainText().toStdString(), HasSubstr("Model: Naive Bayes"));

    AbstractClassifier runner;
    NaiveBayes alone;
    const auto data = model.newStructure("Group", model.selectedVariables());  // in the browser's order
    const std::string expected = runner.runClassifier(alone, data, {"-s 7", "-x 10"});
    ASSERT_THAT(expected, HasSubstr("=== Stratified Cross-Validation ==="));
    EXPECT_EQ(maskMeasured(report.substr(report.find("\n\n") + 2)), maskMeasured(expected));
}

TEST_F(BayesModelsWindowTest, ABayesNetworkRunDrawsTheNetworkOfItsReport) {
    activate(m_window->bayesModels(), QString::fromUtf8(kBayesNetwork));
    activate(m_window->dependentVariable(), QStringLiteral("Sex"));
    choosePredictors({"Age", "Group", "Height", "Weight"});
    click(m_window->searchAlgorithMatrix(), 1);
    activate(m_window->bayesNetEstimator(), QString::fromUtf8(kSimpleEstimator));
    activate(m_window->bayesNetAlgorithm(), QStringLiteral("K2 Local"));
    click(m_window->validationMatrix(), 1);
    m_window->seedField()->setText(QStringLiteral("7"));
    m_window->runsCombobox()->setCurrentText(QStringLiteral("10"));
    auto& options = setUp();
    auto* parents = qobject_cast<QLineEdit*>(options.control("maxNrOfParents"));
    ASSERT_TRUE(parents && parents->isEnabled());
    parents->clear();
    QTest::keyClicks(parents, QStringLiteral("2"));
    QTest::mouseClick(options.okButton(), Qt::LeftButton);
    run();

    const auto& model = m_window->model();
    ASSERT_EQ(model.outputFilelist().size(), 1u);
    const std::string report = model.outputResults();
    const auto graphAt = report.find(kGraphHeading);
    ASSERT_NE(graphAt, std::string::npos);
    const std::string xml = report.substr(graphAt + std::string(kGraphHeading).size());

    // The same network evaluated alone: K2 with two parents under the simple estimator, alpha 0.5.
    EditableBayesNet alone;
    auto search = std::make_shared<K2>();
    search->setInitAsNaiveBayes(true);
    search->setMaxNrOfParents(2);
    alone.setSearchAlgorithm(search);
    auto estimator = std::make_shared<SimpleEstimator>();
    estimator->setAlpha(0.5);
    alone.setEstimator(estimator);
    auto data = model.newStructure("Sex", model.selectedVariables());
    alone.editableBayesNet(*data);
    AbstractClassifier runner;
    const std::string expected = runner.runClassifier(alone, alone.getInstances(), {"-s 7", "-x 10"});
    ASSERT_FALSE(expected.empty());
    const std::string evaluation = report.substr(report.find("\n\n") + 2, graphAt - report.find("\n\n") - 2);
    EXPECT_EQ(maskMeasured(evaluation), maskMeasured(expected));
    EXPECT_EQ(xml, alone.toXMLBIF03());

    // Drawn nodes and edges are the BIF's variables and parent arcs, on the canvas and in the viewer.
    const auto graph = readBifGraph(xml);
    ASSERT_TRUE(graph);
    for (const auto* system : {m_window->drawing().system().get(), m_window->viewer()->drawing().system().get()}) {
        std::set<std::string> nodes, edges, expectedEdges;
        for (const auto& node : system->state()->nodes()) nodes.insert(node->name());
        for (const auto& [parent, child] : graph->edges) {
            expectedEdges.insert(parent + "->" + child);
            for (const auto& edge : system->getEdgesFromNode(parent, child)) (void)edge, edges.insert(parent + "->" + child);
        }
        EXPECT_EQ(nodes, std::set<std::string>(graph->nodes.begin(), graph->nodes.end()));
        EXPECT_EQ(edges, expectedEdges);
        EXPECT_EQ(system->state()->edgeCount(), graph->edges.size());
    }
    EXPECT_GT(graph->edges.size(), graph->nodes.size() - 1);  // two parents somewhere
    EXPECT_EQ(m_window->viewer()->windowTitle().toStdString(), kViewerTitle);
}

// The learner's own settings from the options window reach it and the evaluation hears only its own
// options: no "Conflicting Options Found!" over the kernel estimator the report then lists.
TEST_F(BayesModelsWindowTest, TheLearnersOwnOptionsReachItWithoutTheConflictAlert) {
    activate(m_window->bayesModels(), QString::fromUtf8(kNaiveBayes));
    activate(m_window->dependentVariable(), QStringLiteral("Group"));
    choosePredictors({"Age", "Height", "Weight"});
    click(m_window->validationMatrix(), 1);
    m_window->seedField()->setText(QStringLiteral("7"));
    m_window->runsCombobox()->setCurrentText(QStringLiteral("10"));
    auto& options = setUp();
    auto* kernel = qobject_cast<QCheckBox*>(options.control("useKernelEstimates"));
    ASSERT_TRUE(kernel && kernel->isEnabled());
    kernel->setChecked(true);
    QTest::mouseClick(options.okButton(), Qt::LeftButton);
    alerts().clear();
    run();

    EXPECT_FALSE(alerts().contains(datamsg::kConflictingOptions)) << alerts().last().informativeText;
    const auto& model = m_window->model();
    ASSERT_EQ(model.outputFilelist().size(), 1u);
    EXPECT_THAT(model.bayesOptions(), ::testing::ElementsAre("-s 7", "-x 10", "-K"));
    AbstractClassifier runner;
    NaiveBayes alone;
    alone.setUseKernelEstimator(true);
    const std::string expected =
        runner.runClassifier(alone, model.newStructure("Group", model.selectedVariables()), {"-s 7", "-x 10"});
    ASSERT_THAT(expected, HasSubstr("K"));
    const std::string report = model.outputResults();
    EXPECT_EQ(maskMeasured(report.substr(report.find("\n\n") + 2)), maskMeasured(expected));
}

// Model averaging takes no node with two parents: after the estimator's refusal the run keeps no report, and
// the report table gains no row, whichever search ended on such a structure (the tree-augmented search gives
// nodes two; the conditional independence search with the entropy score too).
TEST_F(BayesModelsWindowTest, AnEstimatorThatRefusesTheNetworkLeavesNoReport) {
    struct Case {
        int family;
        const char* algorithm;
    };
    for (const Case& c : {Case{1, "Tree Augmented Network Local"}, Case{3, "Conditional Independence Test Search"}}) {
        SCOPED_TRACE(c.algorithm);
        alerts().clear();
        activate(m_window->bayesModels(), QString::fromUtf8(kBayesNetwork));
        activate(m_window->dependentVariable(), QStringLiteral("Sex"));
        choosePredictors({"Age", "Group", "Height", "Weight", "Before", "After", "Visits"});
        click(m_window->searchAlgorithMatrix(), c.family);
        activate(m_window->bayesNetEstimator(), QString::fromUtf8(kBMAEstimator));
        activate(m_window->bayesNetAlgorithm(), QString::fromUtf8(c.algorithm));
        click(m_window->validationMatrix(), 3);
        auto& options = setUp();
        if (auto* score = qobject_cast<QComboBox*>(options.control("scoreType")); score && score->isEnabled())
            score->setCurrentText(QStringLiteral("ENTROPY"));
        QTest::mouseClick(options.okButton(), Qt::LeftButton);
        run();
        EXPECT_TRUE(alerts().contains(bayesmsg::kBMAError, bayesmsg::kBMATooManyParents));
        EXPECT_TRUE(m_window->model().outputFilelist().empty());
        EXPECT_EQ(m_window->outputTable()->count(), 0);
        EXPECT_EQ(platform::currentStatusMessage(), kRunFailedStatus);
        EXPECT_FALSE(m_window->testResultsView()->toPlainText().contains(QStringLiteral("Output:")));
    }
}

// Two runs of one model on one day each keep their own report, and a row of the table shows its own run.
TEST_F(BayesModelsWindowTest, EachRunKeepsItsReportAndARowShowsItsOwnRun) {
    activate(m_window->bayesModels(), QString::fromUtf8(kNaiveBayes));
    activate(m_window->dependentVariable(), QStringLiteral("Group"));
    choosePredictors({"Age", "Height", "Weight"});
    QTest::mouseClick(setUp().okButton(), Qt::LeftButton);
    click(m_window->validationMatrix(), 3);
    run();
    const std::string first = m_window->model().outputResults();
    ASSERT_THAT(first, HasSubstr("=== Error on training data ==="));
    click(m_window->validationMatrix(), 1);
    m_window->seedField()->setText(QStringLiteral("7"));
    m_window->runsCombobox()->setCurrentText(QStringLiteral("10"));
    run();
    const std::string second = m_window->model().outputResults();
    ASSERT_THAT(second, HasSubstr("=== Stratified Cross-Validation ==="));

    auto* table = m_window->outputTable();
    ASSERT_EQ(table->count(), 2);
    EXPECT_NE(table->item(0)->text(), table->item(1)->text());
    EXPECT_THAT(table->item(1)->text().toStdString(), HasSubstr("zorid_Naive Bayes_"));
    // What a selection appends to the output view.
    const auto shownAfterSelecting = [&](int row) {
        const QString before = m_window->testResultsView()->toPlainText();
        table->setCurrentRow(row);
        return m_window->testResultsView()->toPlainText().mid(before.size()).toStdString();
    };
    const std::string shownFirst = shownAfterSelecting(0);
    EXPECT_THAT(shownFirst, HasSubstr("=== Error on training data ==="));
    EXPECT_THAT(shownFirst, ::testing::Not(HasSubstr("Cross-Validation")));
    EXPECT_THAT(shownAfterSelecting(1), HasSubstr("=== Stratified Cross-Validation ==="));
    EXPECT_THAT(shownAfterSelecting(0), HasSubstr("=== Error on training data ==="));
}

TEST_F(BayesModelsWindowTest, EverySetUpCanBeConfirmedAndTheRunTakesItsOptions) {
    activate(m_window->bayesModels(), QString::fromUtf8(kNaiveBayes));
    activate(m_window->dependentVariable(), QStringLiteral("Group"));
    choosePredictors({"Age", "Height", "Weight"});
    QTest::mouseClick(setUp().okButton(), Qt::LeftButton);

    // A second model's set-up after that OK: its options can be confirmed, cancelled and reset.
    activate(m_window->bayesModels(), QString::fromUtf8(kBayesNetwork));
    activate(m_window->dependentVariable(), QStringLiteral("Sex"));
    choosePredictors({"Age", "Group", "Height", "Weight"});
    click(m_window->searchAlgorithMatrix(), 1);
    activate(m_window->bayesNetAlgorithm(), QStringLiteral("Hill Climber Local"));
    auto& options = setUp();
    for (QPushButton* button : {options.okButton(), options.cancelButton(), options.refreshButton()})
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    auto* parents = qobject_cast<QLineEdit*>(options.control("maxNrOfParents"));
    ASSERT_TRUE(parents && parents->isEnabled());
    parents->clear();
    QTest::keyClicks(parents, QStringLiteral("3"));
    QTest::mouseClick(options.okButton(), Qt::LeftButton);
    EXPECT_FALSE(options.isVisible());
    EXPECT_EQ(m_window->model().options().maxNrOfParents, 3) << "the run reads this set-up's options";
}

// A field that needs a number and holds "1,5" or "abc" is named in one alert and nothing runs, neither with 0
// nor with the leading digits: each of the window's fields, then an option of the options window, whose OK
// refuses it too and stays open. Blanks around a number are no fault.
TEST_F(BayesModelsWindowTest, AFieldThatHoldsNoNumberIsNamedAndNothingRuns) {
    activate(m_window->bayesModels(), QString::fromUtf8(kBayesNetwork));
    activate(m_window->dependentVariable(), QStringLiteral("Sex"));
    choosePredictors({"Age", "Group", "Height", "Weight"});
    click(m_window->searchAlgorithMatrix(), 1);
    activate(m_window->bayesNetEstimator(), QString::fromUtf8(kSimpleEstimator));
    activate(m_window->bayesNetAlgorithm(), QStringLiteral("K2 Local"));
    click(m_window->validationMatrix(), 0);
    auto& options = setUp();
    QTest::mouseClick(options.okButton(), Qt::LeftButton);
    const auto named = [](const char* label, const char* text) {
        return std::string("The field \"") + label + "\" needs a number, written with \".\" as its decimal point: \"" +
               text + "\" is not one.";
    };
    const auto refusedOnce = [&](const char* label, const char* text) {
        ASSERT_EQ(alerts().count(), 1u) << label << " " << text;
        EXPECT_EQ(alerts().last().title, "Not a Number");
        EXPECT_EQ(alerts().last().informativeText, named(label, text));
        EXPECT_TRUE(m_window->model().outputFilelist().empty()) << label << " " << text;
        EXPECT_EQ(m_window->outputTable()->count(), 0);
    };

    struct Field {
        const char* name;
        const char* label;
    };
    for (const Field& field : {Field{"alphaField", kAlphaField}, Field{"pctSplitField", kSplitField},
                               Field{"seedField", kSeedField}, Field{"runsCombobox", kRunsField}}) {
        auto* line = m_window->findChild<QLineEdit*>(QString::fromLatin1(field.name));
        auto* combo = m_window->findChild<QComboBox*>(QString::fromLatin1(field.name));
        ASSERT_TRUE(line || combo) << field.name;
        const QString before = line ? line->text() : combo->currentText();
        for (const char* text : {"1,5", "abc"}) {
            if (line) {
                line->setText(QString::fromLatin1(text));
            } else {
                combo->setCurrentText(QString::fromLatin1(text));
            }
            alerts().clear();
            run();
            refusedOnce(field.label, text);
        }
        if (line) {
            line->setText(before);
        } else {
            combo->setCurrentText(before);
        }
    }

    auto& again = setUp();
    auto* parents = qobject_cast<QLineEdit*>(again.control("maxNrOfParents"));
    ASSERT_TRUE(parents && parents->isEnabled());
    const std::string parentsLabel = BayesModelsOptionsController::label("maxNrOfParents");
    ASSERT_EQ(parentsLabel, "Max nr of parents");
    for (const char* text : {"1,5", "abc"}) {
        parents->setText(QString::fromLatin1(text));
        alerts().clear();
        QTest::mouseClick(again.okButton(), Qt::LeftButton);
        refusedOnce(parentsLabel.c_str(), text);
        EXPECT_TRUE(again.isVisible()) << "the set-up is not taken";
        alerts().clear();
        run();
        refusedOnce(parentsLabel.c_str(), text);
    }
    parents->setText(QStringLiteral(" 2 "));
    QTest::mouseClick(again.okButton(), Qt::LeftButton);
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(m_window->model().options().maxNrOfParents, 2);
    m_window->seedField()->setText(QStringLiteral(" 7 "));
    alerts().clear();
    run();
    EXPECT_FALSE(alerts().contains("Not a Number"));
    EXPECT_EQ(m_window->model().outputFilelist().size(), 1u);
}

// One run at a time. Run pressed again while the run asks its first question (where a double click's second
// press is delivered) starts nothing: Run, Set-up... and the model's choices are disabled while the run goes
// on and enabled after it, the one run leaves one report row, and the status line says the run finished
// only once it has (a run nested inside it said so while the first went on). Quit while a network's search
// goes on stops the search: the application does not wait for a run no one will see.
TEST_F(BayesModelsWindowTest, ARunPressedAgainStartsNothingAndQuitStopsARun) {
    activate(m_window->bayesModels(), QString::fromUtf8(kNaiveBayes));
    activate(m_window->dependentVariable(), QStringLiteral("Group"));
    choosePredictors({"Age", "Height", "Weight"});
    click(m_window->validationMatrix(), 1);
    QTest::mouseClick(setUp().okButton(), Qt::LeftButton);
    QPushButton* runButton = m_window->runModelButton();
    std::vector<QWidget*> controls = {runButton, m_window->setupModelButton(), m_window->bayesModels(),
                                      m_window->dependentVariable(), m_window->variablesBrowser()};
    {
        PressedAgain again(
            PressedAgain::At::FirstQuestion, [runButton] { QTest::mouseClick(runButton, Qt::LeftButton); },
            controls);
        const auto before = again.enabledNow();
        EXPECT_EQ(before, std::vector<bool>(controls.size(), true));
        run();
        EXPECT_TRUE(again.pressed());
        EXPECT_EQ(again.enabledWhileRunning(), std::vector<bool>(controls.size(), false));
        EXPECT_EQ(again.enabledNow(), before);
    }
    EXPECT_EQ(m_window->model().outputFilelist().size(), 1u);
    EXPECT_EQ(m_window->outputTable()->count(), 1);
    EXPECT_EQ(platform::currentStatusMessage(), kRunFinishedStatus);

    // Quit during a network's search.
    const QuitEndsWithTheTest quitEnds;
    VozazovStatAppDelegate delegate;
    QSignalSpy quitting(&delegate, &VozazovStatAppDelegate::applicationWillTerminate);
    activate(m_window->bayesModels(), QString::fromUtf8(kBayesNetwork));
    activate(m_window->dependentVariable(), QStringLiteral("Sex"));
    choosePredictors({"Age", "Group", "Height", "Weight", "Before", "After"});
    click(m_window->searchAlgorithMatrix(), 0);
    activate(m_window->bayesNetEstimator(), QString::fromUtf8(kSimpleEstimator));
    activate(m_window->bayesNetAlgorithm(), QStringLiteral("Hill Climber Global"));
    click(m_window->validationMatrix(), 3);
    QTest::mouseClick(setUp().okButton(), Qt::LeftButton);
    auto previous = platform::setResponsivenessHook([&] {
        if (quitting.count() == 0) delegate.terminate();  // as the Quit menu item does
    });
    run();
    platform::setResponsivenessHook(previous);
    EXPECT_EQ(quitting.count(), 1);
    EXPECT_EQ(m_window->outputTable()->count(), 1);
    EXPECT_EQ(platform::currentStatusMessage(), kRunStoppedStatus);
}

// A learner's run says where its results are ("Results can be found in the output view, and the report's file
// in the list below it") once they are there: the alert came over an empty view and an empty list.
TEST_F(BayesModelsWindowTest, TheResultsAlertComesOverTheReportAndItsRow) {
    activate(m_window->bayesModels(), QString::fromUtf8(kNaiveBayes));
    activate(m_window->dependentVariable(), QStringLiteral("Group"));
    choosePredictors({"Age", "Height", "Weight"});
    click(m_window->validationMatrix(), 3);
    QTest::mouseClick(setUp().okButton(), Qt::LeftButton);
    const ShownAtAlert seen(kExecutedSuccessfully, [this] {
        return m_window->testResultsView()->toPlainText().toStdString() +
               "\nrows: " + std::to_string(m_window->outputTable()->count());
    });
    run();
    ASSERT_EQ(seen.seen().size(), 1u);
    EXPECT_THAT(seen.seen().front(), HasSubstr("Model: Naive Bayes"));
    EXPECT_THAT(seen.seen().front(), ::testing::EndsWith("\nrows: 1"));
}

// Stop during a network's search ends the run with nothing written, and the window runs again: the global
// hill climber, and the local genetic search with ten generations (which once never
// let the interface in, so that Stop could not be pressed).
TEST_F(BayesModelsWindowTest, AStopDuringTheRunEndsItAndLeavesTheWindowUsable) {
    struct Case {
        int searchRow;
        const char* algorithm;
        const char* estimator;
        const char* runs;
    };
    for (const Case& c : {Case{0, "Hill Climber Global", kSimpleEstimator, ""},
                          Case{1, "Genetic Search Local", kSimpleEstimator, "10"}}) {
        SCOPED_TRACE(c.algorithm);
        activate(m_window->bayesModels(), QString::fromUtf8(kBayesNetwork));
        activate(m_window->dependentVariable(), QStringLiteral("Sex"));
        choosePredictors({"Age", "Group", "Height", "Weight", "Before", "After"});
        click(m_window->searchAlgorithMatrix(), c.searchRow);
        activate(m_window->bayesNetEstimator(), QString::fromUtf8(c.estimator));
        activate(m_window->bayesNetAlgorithm(), QString::fromUtf8(c.algorithm));
        click(m_window->validationMatrix(), 3);
        m_window->runsCombobox()->setCurrentText(QString::fromUtf8(c.runs));
        auto& options = setUp();
        QTest::mouseClick(options.okButton(), Qt::LeftButton);
        const auto files = m_window->model().outputFilelist().size();
        const int rows = m_window->outputTable()->count();

        // The stop button is pressed as soon as the run lets the interface in (the first poll after a pause
        // lets it in).
        QTest::qWait(60);
        int calls = 0;
        auto previous = platform::setResponsivenessHook([&calls] {
            ++calls;
            platform::requestStop();
        });
        run();
        platform::setResponsivenessHook(previous);
        ASSERT_GE(calls, 1);
        EXPECT_EQ(m_window->model().outputFilelist().size(), files);
        EXPECT_EQ(m_window->outputTable()->count(), rows);
        EXPECT_EQ(platform::currentStatusMessage(), kRunStoppedStatus);

        alerts().clear();
        run();
        EXPECT_EQ(m_window->outputTable()->count(), rows + 1) << ::testing::PrintToString(alerts().alerts().size());
        EXPECT_EQ(platform::currentStatusMessage(), kRunFinishedStatus);
    }
}

// Every text the status line is given, busy or idle.
class StatusTexts : public platform::StatusHandler {
public:
    void setMessage(std::string_view text) override { busy.emplace_back(text); }
    void clearMessage(std::string_view text) override { idle.emplace_back(text); }
    void startProgress() override {}
    void stopProgress() override {}
    bool anyBusy(const std::string& part) const {
        return std::any_of(busy.begin(), busy.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
    }
    std::vector<std::string> busy, idle;
};

// Genetic search over every variable of the sample (eleven nodes): the run ends, having made the generations
// the runs box asks for (the search's own ten when the box is empty), with the run named on the status line
// while it goes on. Its mutations once flipped bits until the graph was acyclic again, which on eleven nodes
// never happened: the interface thread never came back.
TEST_F(BayesModelsWindowTest, AGeneticSearchOnEveryVariableEndsAndShowsItsGenerations) {
    activate(m_window->bayesModels(), QString::fromUtf8(kBayesNetwork));
    activate(m_window->dependentVariable(), QStringLiteral("Sex"));
    choosePredictors({"Group", "Age", "Height", "Weight", "Income", "Before", "After", "Time", "Status", "Visits"});
    click(m_window->searchAlgorithMatrix(), 1);
    activate(m_window->bayesNetEstimator(), QString::fromUtf8(kSimpleEstimator));
    activate(m_window->bayesNetAlgorithm(), QStringLiteral("Genetic Search Local"));
    click(m_window->validationMatrix(), 3);
    QTest::mouseClick(setUp().okButton(), Qt::LeftButton);
    struct Case {
        const char* runs;
        const char* lastGeneration;
    };
    for (const Case& c : {Case{"1", "generation 1 of 1"}, Case{"2", "generation 2 of 2"}, Case{"", "generation 10 of 10"}}) {
        SCOPED_TRACE(c.runs);
        m_window->runsCombobox()->setCurrentText(QString::fromUtf8(c.runs));
        auto status = std::make_shared<StatusTexts>();
        platform::setStatusHandler(status);
        const auto files = m_window->model().outputFilelist().size();
        run();
        platform::setStatusHandler(nullptr);
        EXPECT_EQ(m_window->model().outputFilelist().size(), files + 1);
        ASSERT_FALSE(status->busy.empty());
        EXPECT_EQ(status->busy.front(), "Running Bayes Network with Genetic Search Local - Please wait until the run has finished");
        EXPECT_TRUE(status->anyBusy(c.lastGeneration)) << ::testing::PrintToString(status->busy);
        EXPECT_EQ(platform::currentStatusMessage(), kRunFinishedStatus);
    }
    // A run refused before it starts says so on the line.
    activate(m_window->dependentVariable(), QStringLiteral("Age"));
    choosePredictors({"Group", "Height"});
    alerts().clear();
    run();
    EXPECT_TRUE(alerts().contains(kRequirementRefusedTitle));
    EXPECT_EQ(platform::currentStatusMessage(), "Bayes Network with Genetic Search Local did not run; no report was written.");
    // The warning sends the user to a page and a tab the application has ("The Descriptive Statistics
    // Module", which no tab is called).
    std::string warning;
    for (const auto& alert : alerts().alerts())
        if (alert.title == kRequirementRefusedTitle) warning = alert.informativeText;
    std::smatch place;
    ASSERT_TRUE(std::regex_search(warning, place, std::regex("The ([A-Za-z ]+?) page of the ([A-Za-z ]+?) tab"))) << warning;
    MainWindow application;
    addStatisticsWorkspace(application.modulePage(QStringLiteral("statistical_inference")));
    QStringList tabs;
    for (const QTabWidget* tabView : application.findChildren<QTabWidget*>())
        for (int i = 0; i < tabView->count(); ++i) tabs << tabView->tabText(i);
    EXPECT_TRUE(tabs.contains(QString::fromStdString(place[1].str()))) << place[1].str();
    EXPECT_TRUE(tabs.contains(QString::fromStdString(place[2].str()))) << place[2].str();
}

// The same settings give the same run: genetic search under model averaging draws only from the search's seed
// and the window's, whatever the process-wide generator holds, so a run that completes completes again with
// the same report, and one the estimator refuses is refused again (it was one or the other by chance).
TEST_F(BayesModelsWindowTest, AGeneticSearchUnderModelAveragingRunsTheSameTwice) {
    activate(m_window->bayesModels(), QString::fromUtf8(kBayesNetwork));
    activate(m_window->dependentVariable(), QStringLiteral("Sex"));
    choosePredictors({"Age", "Group", "Height"});
    click(m_window->searchAlgorithMatrix(), 1);
    activate(m_window->bayesNetEstimator(), QString::fromUtf8(kBMAEstimator));
    activate(m_window->bayesNetAlgorithm(), QStringLiteral("Genetic Search Local"));
    click(m_window->validationMatrix(), 3);
    m_window->seedField()->setText(QStringLiteral("3"));
    m_window->runsCombobox()->setCurrentText(QStringLiteral("5"));
    QTest::mouseClick(setUp().okButton(), Qt::LeftButton);
    // The report without its date line.
    const auto outcome = [&](std::uint64_t processSeed) {
        platform::random::seed(processSeed);
        alerts().clear();
        const auto files = m_window->model().outputFilelist().size();
        run();
        const bool written = m_window->model().outputFilelist().size() == files + 1;
        const std::string report = m_window->model().outputResults();
        return std::pair{written, written ? maskMeasured(report.substr(report.find('\n'))) : alerts().last().informativeText};
    };
    const auto first = outcome(1);
    for (const std::uint64_t processSeed : {2, 3, 4, 5, 6, 7, 8}) EXPECT_EQ(outcome(processSeed), first) << processSeed;
}

// In the Screenshot suite, which scripts/test.sh runs under a virtual display.
using Screenshot = ShellTest;

TEST_F(Screenshot, BayesReportWithItsNetworkTheOptionsWindowAndTheViewer) {
    NORVATEK_SKIP_WITHOUT_SCREENSHOTS();
    const QString folder = screenshotFolder();
    QDir().mkpath(folder);
    auto window = std::make_unique<BayesModelsWindow>();
    window->resize(1300, 820);
    const auto workspace = loadSampleData(alerts());
    window->show();
    activate(window->bayesModels(), QString::fromUtf8(kBayesNetwork));
    activate(window->dependentVariable(), QStringLiteral("Sex"));
    choosePredictors(*window, {"Age", "Group", "Height", "Weight"});
    click(window->searchAlgorithMatrix(), 1);
    activate(window->bayesNetEstimator(), QString::fromUtf8(kSimpleEstimator));
    activate(window->bayesNetAlgorithm(), QStringLiteral("K2 Local"));
    click(window->validationMatrix(), 1);
    QTest::mouseClick(window->setupModelButton(), Qt::LeftButton);
    ASSERT_TRUE(window->optionsWindow());
    auto& options = *window->optionsWindow();
    qobject_cast<QLineEdit*>(options.control("maxNrOfParents"))->setText(QStringLiteral("2"));
    options.model().widget("maxNrOfParents").text = "2";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&options));
    EXPECT_TRUE(options.grab().save(folder + QStringLiteral("/bayes-options-window.png")));
    QTest::mouseClick(options.okButton(), Qt::LeftButton);
    QTest::mouseClick(window->runModelButton(), Qt::LeftButton);
    QTest::qWait(1500);  // the layout settles
    EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/bayes-models-window.png")));
    auto* viewer = window->viewer();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->grab().save(folder + QStringLiteral("/bayes-network-viewer.png")));
}

}  // namespace
}  // namespace norvatek::testing

namespace norvatek::testing {
namespace {

// The viewer shows every node whole: its disc and its name lie inside the canvas once the layout has
// spread the network over it. The layout put its outermost nodes on the canvas's edges, cut in half.
using BayesNetworkViewer = ShellTest;

TEST_F(BayesNetworkViewer, EveryNodeIsSeenWhole) {
    std::ifstream in(std::string(NORVATEK_FIXTURES_DIR) + "/bayesnet/commute.bif");
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(xml.empty());
    BayesVisualizationWindow viewer;
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    viewer.loadMapData(xml);
    AtlasCanvasView& canvas = *viewer.canvas();
    const auto system = viewer.drawing().system();
    // The outermost nodes stand on the edges of the view less its padding after any step of the layout;
    // it is stopped after a few, and the canvas painted as the window paints it.
    QTest::qWait(200);
    system->stop();
    QTest::qWait(50);  // the last step's bounds reach the interface thread
    canvas.grab();
    const QFontMetricsF metrics(canvas.font());
    const auto snapshot = system->snapshot();
    ASSERT_EQ(snapshot->particles.size(), 8u);
    for (const auto& particle : snapshot->particles) {
        const QPointF centre = canvas.widgetPoint(canvas.pointToScreen(particle.position));
        const QString name = QString::fromStdString(particle.particle->name());
        const double half = std::max(30.0, metrics.horizontalAdvance(name) / 2);
        const QRectF drawn(centre.x() - half, centre.y() - 30.0, 2 * half, 60.0);
        EXPECT_TRUE(QRectF(canvas.rect()).contains(drawn))
            << name.toStdString() << " at " << centre.x() << ", " << centre.y() << " on a canvas of "
            << canvas.width() << " x " << canvas.height();
    }
}

}  // namespace
}  // namespace norvatek::testing
