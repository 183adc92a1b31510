// The econometrics and mixed-effects windows in the main window: the sample dataset imported as native
// data (Group nominal) enables them; runs from the widgets give the report of the same front-end run
// alone, with the coefficients of the peers; a stop ends a fit cleanly; pictures of both windows.

#include "LocaleFree.h"
#include "ModelWindowWorkbench.h"
#include "PressedAgain.h"
#include "Readability.h"
#include "Screenshots.h"
#include "ShellFixture.h"
#include "ShownAtAlert.h"
#include "econometrics/ReferenceFiles.h"
#include "modelwindows/ModelRunReference.h"

#include "app/model/DynamicRegressionAnalysisView.h"
#include "app/model/MixedEffectsModelWindow.h"
#include "app/model/RegEconTimeSeriesView.h"
#include "app/shell/MainWindow.h"
#include "app/shell/Messages.h"
#include "app/shell/TabView.h"
#include "app/shell/VozazovStatAppDelegate.h"
#include "app/workspace/DynamicStatisticsPane.h"
#include "modelwindows/Messages.h"
#include "platform/StatusLine.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QtTest/QTest>

#include <fmt/printf.h>
#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

using namespace norvatek;
using norvatek::testing::child;
using norvatek::testing::choose;
using norvatek::testing::columnsOf;
using norvatek::testing::frontEnd;
using norvatek::testing::maskDates;
using norvatek::testing::printedAfter;
using norvatek::testing::readTaggedValues;
using norvatek::testing::saveScreenshot;
using norvatek::testing::select;
namespace msg = modelwindowsmsg;
using Names = std::vector<std::string>;

namespace {

struct RegressionWorkbench : norvatek::testing::ModelWindowWorkbench {
    RegEconTimeSeriesView* econometrics = window.findChild<RegEconTimeSeriesView*>();
    MixedEffectsModelWindow* mixed = window.findChild<MixedEffectsModelWindow*>();
};

void clickNamed(QWidget* pane, const char* name) {
    child<QPushButton>(pane, name)->click();
}

std::string outputOf(QWidget* pane, const char* view) {
    return child<QPlainTextEdit>(pane, view)->toPlainText().toStdString();
}

// Chooses the econometrics window's model (and its variant, when given), response and regressors.
void chooseEconometricModel(QWidget* pane, const char* model, const char* variant, const char* response,
                            const Names& regressors) {
    choose(pane, "dizoModelName", model);
    if (*variant) choose(pane, "countDistributionCombo", variant);
    choose(pane, "dependentVariable", response);
    clickNamed(pane, "refreshButton");
    select(pane, "allVariablesBrowser", regressors);
    clickNamed(pane, "regressorsSelectButton");
}

const std::string kHeaderStart = "\nOutput Results.\nDate:";

// An econometric run of the window and the same front-end run alone.
struct EconometricCase {
    const char* model;
    const char* variant;  // of count, logit and probit models
    const char* response;
    Names regressors;  // as chosen in the window
    Names columns;     // the model dataset of the run alone, the response last
    Names design;      // the regressor effects of the run alone
    std::vector<std::pair<std::string, double>> expected;  // printed name and peer value
};

// The front end's report of the case, run alone with the window's default settings.
std::string reportAlone(const InstancesDataset& data, const EconometricCase& c) {
    auto lme = frontEnd();
    LmeModelStructure& spec = *lme->lmeModelStructure();
    spec.m_Model = c.model;
    spec.response = c.response;
    spec.countModel = c.variant;
    spec.regressorEffects = makeTextList(c.design);
    spec.grouping_Effects = makeTextList();
    spec.desiredQuantile = spec.polynomialOrder = 0.5;
    spec.method = "SE";
    spec.estimationMethod = "SE";
    spec.lme_Control.set("maxIter", std::int64_t{100});
    spec.lme_Control.set("niterEM", std::int64_t{100});
    spec.lme_Control.set("msVerbose", std::int64_t{0});
    spec.lme_Control.set("optimMethod", std::string("BFGS"));
    spec.m_Betaj = spec.m_Bjob = spec.m_Sjob = false;
    if (std::string(c.model) == "Tobit Regression") {
        spec.upperValue = std::numeric_limits<double>::max();
        spec.lowerValue = std::numeric_limits<double>::min();
    }
    const auto model = columnsOf(data, c.columns);
    if (std::string(c.model) == "ANOVA")
        lme->setM_TransformedData(model);
    else
        lme->buildClassifier(*model, "General Linear Model");
    std::string status = "NO";
    lme->dizo_regression(status);
    return "\n" + *lme->outputResults();
}

using RegressionWindowsTest = norvatek::testing::ShellTest;

}  // namespace

TEST_F(RegressionWindowsTest, CsvDataDisablesTheWindowsNativeDataEnablesThem) {
    RegressionWorkbench app;  // the sample dataset loads as CSV at launch
    for (QWidget* pane : {static_cast<QWidget*>(app.econometrics), static_cast<QWidget*>(app.mixed)}) {
        ASSERT_NE(pane, nullptr);
        EXPECT_FALSE(child<QPushButton>(pane, "okButton")->isEnabled());
        EXPECT_FALSE(child<QListWidget>(pane, "allVariablesBrowser")->isEnabled());
    }
    app.importSample(alerts());
    EXPECT_TRUE(child<QPushButton>(app.econometrics, "okButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(app.econometrics, "runButton")->isEnabled());
    EXPECT_EQ(child<QComboBox>(app.econometrics, "dizoModelName")->itemText(0), QStringLiteral("ANOVA"));
    EXPECT_EQ(child<QListWidget>(app.mixed, "allVariablesBrowser")->count(),
              12);  // 11 variables and Intercept
}

// A CSV dataset loaded after a native one leaves the windows with no variables to show: they showed the
// native dataset's variables (disabled) under the CSV data.
TEST_F(RegressionWindowsTest, ACsvDatasetAfterANativeOneLeavesNoEarlierVariables) {
    RegressionWorkbench app;
    app.importSample(alerts());
    for (QWidget* pane : {static_cast<QWidget*>(app.econometrics), static_cast<QWidget*>(app.mixed)})
        ASSERT_GT(child<QListWidget>(pane, "allVariablesBrowser")->count(), 0);
    app.keepCsv(alerts(), std::string(NORVATEK_FIXTURES_DIR) + "/app/mtcars_aliased.csv");
    ASSERT_EQ(DynamicStatisticsController::getZoridFormat(), "CSV");
    for (QWidget* pane : {static_cast<QWidget*>(app.econometrics), static_cast<QWidget*>(app.mixed)}) {
        SCOPED_TRACE(pane->objectName().toStdString());
        EXPECT_EQ(child<QListWidget>(pane, "allVariablesBrowser")->count(), 0);
        EXPECT_EQ(child<QComboBox>(pane, "dependentVariable")->count(), 0);
        EXPECT_FALSE(child<QPushButton>(pane, "okButton")->isEnabled());
    }
    EXPECT_EQ(child<QComboBox>(app.econometrics, "upperVariable")->count(), 0);
}

TEST_F(RegressionWindowsTest, EconometricRunsGiveTheFrontEndsReportAndThePeersCoefficients) {
    // Coefficients: R lm(Weight ~ Height + Sex), glm(Status ~ Age, binomial), glm(Visits ~ Age, poisson),
    // AER::tobit(Visits ~ Age), quantreg::rq(Income ~ Age, tau = 0.5), anova(lm(After ~ factor(Group))) on
    // TestData.csv; each compared to every digit the report prints.
    const EconometricCase cases[] = {
        {"Ordinary Least Squares",
         "",
         "Weight",
         {"Intercept", "Height", "Sex"},
         {"Height", "Sex", "Weight"},
         {"Intercept", "Height", "Sex"},
         {{"const", -45.753066097305052}, {"Height", 0.706329537428684}, {"Sex", 1.631278702244899}}},
        {"Logit Regression",
         "Binary",
         "Status",
         {"Intercept", "Age"},
         {"Age", "Status"},
         {"Intercept", "Age"},
         {{"const", -1.2939722585847664}, {"Age", 0.0397874806372441}}},
        {"Count Model",
         "Poisson",
         "Visits",
         {"Intercept", "Age"},
         {"Age", "Visits"},
         {"Intercept", "Age"},
         {{"const", -0.00497514481326355}, {"Age", 0.02101672250419814}}},
        {"Tobit Regression",
         "",
         "Visits",
         {"Intercept", "Age"},
         {"Age", "Visits"},
         {"Intercept", "Age"},
         {{"const", -0.4013156697722198}, {"Age", 0.0650102219095213}}},
        {"Quantile Regression",
         "",
         "Income",
         {"Intercept", "Age"},
         {"Age", "Income"},
         {"Intercept", "Age"},
         {{"const", 1.49}, {"Age", 0.7475}}},
        {"ANOVA",
         "",
         "After",
         {"Group"},
         {"Group", "After"},
         {"Group"},
         {{"Treatment", 7623.703564}, {"Residual", 63997.076436}}},
    };
    RegressionWorkbench app;
    app.importSample(alerts());
    const auto data = DynamicStatisticsController::getZoridInstances();
    ASSERT_NE(data, nullptr);
    QWidget* pane = app.econometrics;
    for (const auto& c : cases) {
        chooseEconometricModel(pane, c.model, c.variant, c.response, c.regressors);
        clickNamed(pane, "okButton");
        EXPECT_TRUE(alerts().contains(msg::kSetUpEconometrics, msg::kSetUpEconometricsInfo)) << c.model;
        // Tobit: "Ok" to the default bounds (no upper censoring, zero and below censored).
        if (std::string(c.model) == "Tobit Regression") alerts().scriptAnswer(1);
        clickNamed(pane, "runButton");
        EXPECT_EQ(app.econometrics->controller().fail(), "NO") << c.model;

        const std::string report = outputOf(pane, "testDIZOResultsView");
        ASSERT_EQ(report.rfind(kHeaderStart, 0), 0u) << c.model;
        const std::string body = report.substr(report.find('\n', kHeaderStart.size()) + 1);
        EXPECT_EQ(maskDates(body), maskDates(reportAlone(*data, c))) << c.model;
        for (const auto& [name, value] : c.expected) {
            const auto printed = printedAfter(body, name);
            ASSERT_TRUE(printed.has_value()) << c.model << " " << name;
            // The Tobit fit stops at its quasi-Newton tolerance (1e-6), short of the digits it prints.
            const double tolerance = std::string(c.model) == "Tobit Regression" ? 1e-4 : printed->precision;
            EXPECT_NEAR(printed->value, value, tolerance) << c.model << " " << name;
        }
        EXPECT_TRUE(child<QPushButton>(pane, "saveModelFileButton")->isEnabled()) << c.model;
        alerts().clear();
    }
}

// Weighted least squares with a weight variable of the data (the sample with w, missing at eight rows):
// the weight column reaches the engine, which refused every weight as "not a column of the data", and a row
// whose weight is missing is left out. R: lm(Weight ~ Height + Age, weights = w, testdata_weights.csv).
// A run the window refuses before it starts (a logit of a response that is no 0/1 variable) says so on the
// status line: the line kept "Output saved to ..." of the report saved before it.
TEST_F(RegressionWindowsTest, ARefusedRunSaysSoOnTheStatusLine) {
    RegressionWorkbench app;
    app.importSample(alerts());
    QWidget* pane = app.econometrics;
    chooseEconometricModel(pane, "Ordinary Least Squares", "", "Weight", {"Intercept", "Height"});
    clickNamed(pane, "okButton");
    clickNamed(pane, "runButton");
    ASSERT_EQ(app.econometrics->controller().fail(), "NO");
    const auto saved = root() / "report.txt";
    app.econometrics->controller().services().saveFile = [&saved] {
        return std::optional<std::string>(saved.string());
    };
    clickNamed(pane, "saveModelFileButton");
    ASSERT_EQ(app.window.msgTxtFieldObj()->text().toStdString(), fmt::sprintf(msg::kModelSaved, saved.string()));
    alerts().clear();
    chooseEconometricModel(pane, "Logit Regression", "Binary", "Group", {"Intercept", "Age"});
    clickNamed(pane, "okButton");
    clickNamed(pane, "runButton");
    EXPECT_EQ(app.econometrics->controller().fail(), "YES");
    ASSERT_FALSE(alerts().empty());
    const std::string line = app.window.msgTxtFieldObj()->text().toStdString();
    EXPECT_TRUE(line == msg::kRunRefused || line == fmt::sprintf(msg::kFinishedWithError, "Logit Regression"))
        << line;
}

TEST_F(RegressionWindowsTest, WeightedLeastSquaresTakesTheWeightVariableOfTheData) {
    RegressionWorkbench app;
    app.importCsv(alerts(), std::string(NORVATEK_FIXTURES_DIR) + "/app/testdata_weights.csv", "2");
    QWidget* pane = app.econometrics;
    chooseEconometricModel(pane, "Weighted Least Squares", "", "Weight", {"Intercept", "Height", "Age"});
    select(pane, "allVariablesBrowser", {"w"});
    clickNamed(pane, "weightSelectButton");
    clickNamed(pane, "okButton");
    clickNamed(pane, "runButton");
    ASSERT_EQ(app.econometrics->controller().fail(), "NO") << alerts().last().informativeText;
    const std::string report = outputOf(pane, "testDIZOResultsView");
    EXPECT_THAT(report, ::testing::HasSubstr("Variable used as weight: w"));
    EXPECT_THAT(report, ::testing::HasSubstr("F(2, 189)"));
    const struct {
        const char* name;
        double value, se;
    } coefficients[] = {{"const", -55.1271715122617394, 9.9655520527496684},
                        {"Height", 0.7919168523594351, 0.0573295942615071},
                        {"Age", -0.0869532266930876, 0.0451602052915994}};
    for (const auto& c : coefficients) {
        SCOPED_TRACE(c.name);
        std::smatch figures;
        ASSERT_TRUE(std::regex_search(report, figures,
                                      std::regex(std::string("\n  ") + c.name + " +(-?[0-9.]+) +([0-9.]+)")));
        EXPECT_NEAR(norvatek::testing::toDouble(figures[1].str()), c.value, 1e-4 * std::fabs(c.value));
        EXPECT_NEAR(norvatek::testing::toDouble(figures[2].str()), c.se, 1e-4 * c.se);
    }
}

TEST_F(RegressionWindowsTest, ConfidenceIntervalsInsteadOfStandardErrorsPrintThePeersIntervals) {
    // The intervals of tests/fixtures/econometrics/coefficient_intervals_reference.R: 95% in a table under
    // the report (t for least squares, z for maximum likelihood), the median regression's own 90% intervals
    // of the inverted rank test in its coefficient table.
    const auto peer = readTaggedValues("coefficient_intervals_reference.txt");
    struct Case {
        const char* model;
        const char* variant;
        const char* tag;
        const char* response;
        Names regressors;
        Names coefficients;
        const char* heading;
    };
    const Case cases[] = {
        {"Ordinary Least Squares",
         "",
         "ols",
         "Weight",
         {"Intercept", "Height", "Sex"},
         {"const", "Height", "Sex"},
         "t(197, 0.025) = 1.972\n\n      VARIABLE         COEFFICIENT      95% CONFIDENCE INTERVAL"},
        {"Logit Regression",
         "Binary",
         "logit",
         "Status",
         {"Intercept", "Age"},
         {"const", "Age"},
         "z(0.025) = 1.9600\n\n      VARIABLE         COEFFICIENT      95% CONFIDENCE INTERVAL"},
        {"Tobit Regression",
         "",
         "tobit",
         "Visits",
         {"Intercept", "Age"},
         {"const", "Age"},
         "z(0.025) = 1.9600\n\n      VARIABLE         COEFFICIENT      95% CONFIDENCE INTERVAL"},
        {"Quantile Regression",
         "",
         "quantreg",
         "Income",
         {"Intercept", "Age"},
         {"const", "Age"},
         "With 90 percent confidence intervals"},
    };
    RegressionWorkbench app;
    app.importSample(alerts());
    QWidget* pane = app.econometrics;
    auto* estimates = child<QWidget>(pane, "estimationMatrix");
    const auto rows = estimates->findChildren<QRadioButton*>();
    ASSERT_EQ(rows.size(), 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        chooseEconometricModel(pane, c.model, c.variant, c.response, c.regressors);
        ASSERT_TRUE(estimates->isEnabled());
        rows[1]->click();
        clickNamed(pane, "okButton");
        if (std::string(c.model) == "Tobit Regression") alerts().scriptAnswer(1);  // the default bounds
        clickNamed(pane, "runButton");
        EXPECT_EQ(app.econometrics->controller().fail(), "NO");
        const std::string report = outputOf(pane, "testDIZOResultsView");
        // The tobit report notes no lower limit (zero and below censored) beside its censored count.
        EXPECT_EQ(report.find("(Visits <="), std::string::npos);
        for (const auto& name : c.coefficients)
            norvatek::testing::expectPrintedBounds(report, {c.heading}, name,
                                                   peer.at(std::string(c.tag) + " " + name));
        alerts().clear();
    }
    // Not offered for an analysis of variance: the intervals chosen last give way to standard errors.
    ASSERT_TRUE(rows[1]->isChecked());
    choose(pane, "dizoModelName", "ANOVA");
    EXPECT_FALSE(estimates->isEnabled());
    EXPECT_TRUE(rows[0]->isChecked());
}

TEST_F(RegressionWindowsTest, AMixedRunGivesTheFrontEndsReportAndAStopEndsItCleanly) {
    RegressionWorkbench app;
    app.importSample(alerts());
    QWidget* pane = app.mixed;
    const auto chooseModel = [pane] {
        choose(pane, "dependentVariable", "After");
        select(pane, "allVariablesBrowser", {"Intercept", "Before"});
        clickNamed(pane, "fixedEffectsSelectButton");
        select(pane, "allVariablesBrowser", {"Intercept"});
        clickNamed(pane, "randomEffectsSelectButton");
        select(pane, "allVariablesBrowser", {"Group"});
        clickNamed(pane, "groupEffectsSelectButton");
    };

    // Stop pressed while the fit runs: the fit says so and the window stays usable.
    chooseModel();
    platform::setResponsivenessHook([] { QCoreApplication::processEvents(); });
    QTest::qWait(60);  // the fit's first poll lets the interface handle the press
    QTimer::singleShot(0, [&app] { app.window.executionModelStopButton()->click(); });
    clickNamed(pane, "runButton");
    platform::setResponsivenessHook({});
    EXPECT_TRUE(alerts().contains(shellmsg::kStopQuestion, shellmsg::kStopInformative));
    EXPECT_EQ(app.window.msgTxtFieldObj()->text().toStdString(), msg::kStoppedByUser);
    EXPECT_EQ(app.mixed->controller().fail(), "YES");
    EXPECT_FALSE(child<QPushButton>(pane, "saveModelFileButton")->isEnabled());

    // After ~ Before, random intercept by Group, ML. Peer: R nlme::lme(After ~ Before, random = ~1|Group,
    // method = "ML") on TestData.csv: fixef -20.22613332006605, 1.09917528089781; variances
    // 12.0791741665396 (Group) and 73.1007789580663 (residual).
    clickNamed(pane, "okButton");
    clickNamed(pane, "runButton");
    EXPECT_EQ(app.mixed->controller().fail(), "NO");
    const std::string report = outputOf(pane, "textMixedResultsView");
    const std::string body = report.substr(report.find('\n', kHeaderStart.size()) + 1);

    auto lme = frontEnd();
    LmeModelStructure& spec = *lme->lmeModelStructure();
    spec.m_Model = msg::kSelectAModel;
    spec.response = "After";
    spec.grouping_Effects = makeTextList({"Group_SUB_ID"});
    spec.fixed_Effects = makeTextList({"Intercept", "Before"});
    spec.random_Effects = makeTextList({"Intercept"});
    spec.lme_Control.set("maxIter", std::int64_t{50});
    spec.lme_Control.set("niterEM", std::int64_t{25});
    spec.method = "ML";
    spec.m_nr = spec.m_Betaj = spec.m_Bjob = spec.m_Sjob = false;
    lme->buildClassifier(*columnsOf(*DynamicStatisticsController::getZoridInstances(),
                                    {"Before", "Group", "Group_SUB_ID", "After"}),
                         "General Linear Model");
    std::string status = "NO";
    lme->lme_Repeated(status);
    EXPECT_EQ(maskDates(body), maskDates("\n" + *lme->outputResults()));

    const char* const estimates = "FINAL PARAMETER ESTIMATES";
    const std::pair<const char*, double> fixed[] = {{"Intercept", -20.22613332006605},
                                                    {"Before", 1.09917528089781}};
    for (const auto& [name, value] : fixed) {
        const auto printed = printedAfter(body, name, estimates);
        ASSERT_TRUE(printed.has_value()) << name;
        EXPECT_NEAR(printed->value, value, 1e-4) << name;
    }
    const auto groupVariance = printedAfter(body, "Intercept", "random effects variance/covariance matrix");
    const auto residual = printedAfter(body, "--conditional on known effects:", "sigma squared");
    ASSERT_TRUE(groupVariance && residual);
    EXPECT_NEAR(groupVariance->value, 12.0791741665396, 1e-4);
    EXPECT_NEAR(residual->value, 73.1007789580663, 1e-4);
}

// One run at a time in the econometrics and mixed-effects windows: Run Model pressed again while the run goes
// on (at the fit's first poll of the stop button, where a click waiting its turn is delivered) starts
// nothing. Run Model, Set Up and the variable lists are disabled meanwhile and Stop is not; they are enabled
// again after the one run.
TEST_F(RegressionWindowsTest, RunModelPressedAgainWhileAModelRunsStartsNothing) {
    using norvatek::testing::PressedAgain;
    RegressionWorkbench app;
    app.importSample(alerts());
    QWidget* econometrics = app.econometrics;
    chooseEconometricModel(econometrics, "Tobit Regression", "", "Visits", {"Intercept", "Age"});
    QWidget* mixed = app.mixed;
    choose(mixed, "dependentVariable", "After");
    select(mixed, "allVariablesBrowser", {"Intercept", "Before"});
    clickNamed(mixed, "fixedEffectsSelectButton");
    select(mixed, "allVariablesBrowser", {"Intercept"});
    clickNamed(mixed, "randomEffectsSelectButton");
    select(mixed, "allVariablesBrowser", {"Group"});
    clickNamed(mixed, "groupEffectsSelectButton");
    for (QWidget* pane : {econometrics, mixed}) {
        SCOPED_TRACE(pane->objectName().toStdString());
        clickNamed(pane, "okButton");
        auto* run = child<QPushButton>(pane, "runButton");
        const std::vector<QWidget*> controls = {run, child<QPushButton>(pane, "okButton"),
                                                child<QListWidget>(pane, "allVariablesBrowser"),
                                                app.window.executionModelStopButton()};
        const auto status = std::make_shared<norvatek::testing::StatusCounted>("Finished Successfully");
        const auto previous = platform::setStatusHandler(status);
        {
            PressedAgain again(
                PressedAgain::At::FirstPoll, [run] { run->click(); }, controls);
            const auto before = again.enabledNow();
            EXPECT_EQ(before, std::vector<bool>(controls.size(), true));
            run->click();
            EXPECT_TRUE(again.pressed());
            EXPECT_EQ(again.enabledWhileRunning(), (std::vector<bool>{false, false, false, true}));
            EXPECT_EQ(again.enabledNow(), before);
        }
        platform::setStatusHandler(previous);
        EXPECT_EQ(status->times, 1);
        alerts().clear();
    }
    EXPECT_EQ(app.econometrics->controller().fail(), "NO");
    EXPECT_EQ(app.mixed->controller().fail(), "NO");
}

// A failed count model's alerts come after its report: the engine's "Please see the output" and the
// window's "Has Failed" find the report with the reason in view (they came over the model run before it, the
// reason following once both were answered).
TEST_F(RegressionWindowsTest, AFailedCountModelsAlertsComeAfterItsReport) {
    RegressionWorkbench app;
    app.importSample(alerts());
    QWidget* pane = app.econometrics;
    chooseEconometricModel(pane, "Ordinary Least Squares", "", "Weight", {"Intercept", "Height"});
    clickNamed(pane, "okButton");
    clickNamed(pane, "runButton");
    ASSERT_EQ(app.econometrics->controller().fail(), "NO");
    const auto shown = [pane] { return outputOf(pane, "testDIZOResultsView"); };
    norvatek::testing::ShownAtAlert engine(
        "Error in Model Specification, failed to converge, or warnigs: Please see the output", shown);
    norvatek::testing::ShownAtAlert window(fmt::sprintf(msg::kRunFailed, "Count Model"), shown);
    // Heights are no counts.
    chooseEconometricModel(pane, "Count Model", "Poisson", "Height", {"Intercept", "Age"});
    clickNamed(pane, "okButton");
    clickNamed(pane, "runButton");
    EXPECT_EQ(app.econometrics->controller().fail(), "YES");
    ASSERT_EQ(engine.seen().size(), 1u);
    ASSERT_EQ(window.seen().size(), 1u);
    for (const std::string& seen : {engine.seen().front(), window.seen().front()}) {
        EXPECT_THAT(seen, ::testing::HasSubstr("the dependent variable must be count data"));
        EXPECT_EQ(seen, shown());
    }
}

TEST_F(RegressionWindowsTest, StopIsHeardByNewtonRaphson) {
    // The run by Newton-Raphson: Stop pressed once its iterations show on the status line ends the fit
    // there. Before, its loops never asked, and a fit whose Hessian could not be made positive definite
    // never returned.
    RegressionWorkbench app;
    app.importSample(alerts());
    QWidget* pane = app.mixed;
    choose(pane, "dependentVariable", "After");
    select(pane, "allVariablesBrowser", {"Intercept", "Before"});
    clickNamed(pane, "fixedEffectsSelectButton");
    select(pane, "allVariablesBrowser", {"Intercept"});
    clickNamed(pane, "randomEffectsSelectButton");
    select(pane, "allVariablesBrowser", {"Group"});
    clickNamed(pane, "groupEffectsSelectButton");
    const auto algorithms = child<QWidget>(pane, "algorithmMatrix")->findChildren<QRadioButton*>();
    ASSERT_EQ(algorithms.size(), 2);
    algorithms[1]->click();
    bool pressed = false;
    QLineEdit* line = app.window.msgTxtFieldObj();
    const auto watch = QObject::connect(line, &QLineEdit::textChanged, [&](const QString& text) {
        if (pressed || !text.contains("Newton-Raphson iteration")) return;
        pressed = true;
        app.window.executionModelStopButton()->click();
    });
    clickNamed(pane, "runButton");
    QObject::disconnect(watch);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(alerts().contains(shellmsg::kStopQuestion, shellmsg::kStopInformative));
    EXPECT_EQ(line->text().toStdString(), msg::kStoppedByUser);
    EXPECT_EQ(app.mixed->controller().fail(), "YES");
    const std::string report = outputOf(pane, "textMixedResultsView");
    EXPECT_NE(report.find("Newton-Raphson iterations stopped by the user at iteration "), std::string::npos)
        << report;
    EXPECT_FALSE(child<QPushButton>(pane, "saveModelFileButton")->isEnabled());
}

TEST_F(RegressionWindowsTest, AnInitializationFileThatCannotBeReadNamesItsLineAndField) {
    RegressionWorkbench app;
    app.importSample(alerts());
    const struct {
        QWidget* pane;
        const char* text;
        const char* title;
        std::string informative;
    } cases[] = {
        {app.mixed, "2.5\n1, a\n", msg::kOpeningDataNotSuccessfulMixed,
         std::string(msg::kOpeningDataNotSuccessfulEconometrics) +
             "\nLine 2, field 2: \"a\" is not a number."},
        {app.mixed, "2.5\n\n1,,2\n", msg::kOpeningDataNotSuccessfulMixed,
         std::string(msg::kOpeningDataNotSuccessfulEconometrics) + "\nLine 3, field 2 is empty."},
        {app.econometrics, "2.5\n1 \"2\n", msg::kOpeningDataNotSuccessfulEconometrics,
         std::string(msg::kMissingNumbers) + "\nLine 2, field 2: its double quote is never closed."},
    };
    const auto file = root() / "start.txt";
    for (const auto& c : cases) {
        std::ofstream(file, std::ios::binary) << c.text;
        auto& family = c.pane == app.mixed ? static_cast<ModelWindowFamily&>(app.mixed->controller())
                                           : static_cast<ModelWindowFamily&>(app.econometrics->controller());
        family.services().openFile = [&file] {
            return OpenPanelResult{OpenPanelResult::Outcome::Chosen, file.string()};
        };
        auto* initialData = child<QCheckBox>(c.pane, "initialDataButton");
        if (!initialData->isChecked()) initialData->click();
        alerts().clear();
        alerts().scriptAnswer(0);  // the notice: Ok
        alerts().scriptAnswer(0);  // the refusal
        alerts().scriptAnswer(0);  // "New Data"
        clickNamed(c.pane, "okButton");
        EXPECT_TRUE(alerts().contains(c.title, c.informative)) << c.text;
        EXPECT_FALSE(child<QPushButton>(c.pane, "runButton")->isEnabled()) << c.text;
    }
}

// A number field of the regression, econometrics and mixed-effects windows that holds "1,5" or "abc" is named
// in one alert and nothing runs, neither with 0 nor with the leading digits: no report, the run failed.
// Blanks around a number are no fault.
TEST_F(RegressionWindowsTest, ANumberFieldThatHoldsOtherTextIsNamedAndNothingRuns) {
    RegressionWorkbench app;
    app.importSample(alerts());
    auto* regression = app.window.findChild<DynamicRegressionAnalysisView*>();
    ASSERT_NE(regression, nullptr);
    choose(regression, "modelSelectionPopup", "Linear Regression");
    choose(regression, "dependentVariablePopup", "Weight");
    select(regression, "variablesBrowserRegression", {"Height", "Age"});
    chooseEconometricModel(app.econometrics, "Ordinary Least Squares", "", "Weight",
                           {"Intercept", "Height", "Sex"});
    choose(app.mixed, "dependentVariable", "After");
    select(app.mixed, "allVariablesBrowser", {"Intercept", "Before"});
    clickNamed(app.mixed, "fixedEffectsSelectButton");
    select(app.mixed, "allVariablesBrowser", {"Intercept"});
    clickNamed(app.mixed, "randomEffectsSelectButton");
    select(app.mixed, "allVariablesBrowser", {"Group"});
    clickNamed(app.mixed, "groupEffectsSelectButton");

    struct Window {
        QWidget* pane;
        const ModelWindowFamily* family;
        const char* setUp;  // the button that confirms a set-up, if the window has one
        const char* run;
        const char* report;
        std::vector<std::pair<const char*, const char*>> fields;  // control and label
    };
    const Window windows[] = {
        {regression,
         &regression->controller(),
         nullptr,
         "regressionModelRunButton",
         "testResultsView",
         {{"toleranceField", msg::kToleranceField},
          {"gmToleranceField", msg::kModelToleranceField},
          {"maxIterationCombo", msg::kMaxIterationsField},
          {"learningRateField", msg::kLearningRateField},
          {"runsCombobox", msg::kFoldsIterationsField},
          {"seedField", msg::kSeedField},
          {"pctSplit", msg::kTrainingPercentField}}},
        {app.econometrics,
         &app.econometrics->controller(),
         "okButton",
         "runButton",
         "testDIZOResultsView",
         {{"lowerValueField", msg::kLowerBoundField},
          {"upperValueField", msg::kUpperBoundField},
          {"desiredQuantileCombo", msg::kQuantileField},
          {"maxIterCombo", msg::kMaxIterationsField}}},
        {app.mixed,
         &app.mixed->controller(),
         "okButton",
         "runButton",
         "textMixedResultsView",
         {{"maxIterCombo", msg::kMaxIterationsField}, {"nemIterCombo", msg::kEmIterationsField}}},
    };
    const auto type = [](QWidget* pane, const char* name, const QString& text) {
        if (auto* line = pane->findChild<QLineEdit*>(QString::fromLatin1(name))) {
            const QString before = line->text();
            line->setText(text);
            return before;
        }
        auto* combo = child<QComboBox>(pane, name);
        const QString before = combo ? combo->currentText() : QString();
        if (combo) combo->setCurrentText(text);
        return before;
    };
    for (const Window& window : windows) {
        for (const auto& [name, label] : window.fields) {
            for (const char* text : {"1,5", "abc"}) {
                SCOPED_TRACE(std::string(name) + " " + text);
                const QString before = type(window.pane, name, QString::fromLatin1(text));
                if (window.setUp) clickNamed(window.pane, window.setUp);
                alerts().clear();
                clickNamed(window.pane, window.run);
                ASSERT_EQ(alerts().count(), 1u);
                EXPECT_EQ(alerts().last().title, "Not a Number");
                EXPECT_EQ(alerts().last().informativeText,
                          std::string("The field \"") + label +
                              "\" needs a number, written with \".\" as its decimal point: \"" + text +
                              "\" is not one.");
                EXPECT_EQ(outputOf(window.pane, window.report), "");
                EXPECT_EQ(window.family->fail(), "YES");
                type(window.pane, name, before);
            }
        }
    }

    type(app.econometrics, "maxIterCombo", QStringLiteral(" 100 "));
    clickNamed(app.econometrics, "okButton");
    alerts().clear();
    clickNamed(app.econometrics, "runButton");
    EXPECT_FALSE(alerts().contains("Not a Number"));
    EXPECT_EQ(app.econometrics->controller().fail(), "NO");
}

using Screenshot = norvatek::testing::ShellTest;

TEST_F(Screenshot, EconometricsAndMixedEffectsWindowsWithReports) {
    NORVATEK_SKIP_WITHOUT_SCREENSHOTS();
    RegressionWorkbench app;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
    app.importSample(alerts());
    app.window.tabView()->setCurrentWidget(app.window.modulePage(QStringLiteral("regression_econometrics")));
    auto* tabs = app.window.findChild<QTabWidget*>(QStringLiteral("regressionEconometricsTabs"));
    ASSERT_NE(tabs, nullptr);

    QWidget* econometrics = app.econometrics;
    tabs->setCurrentWidget(econometrics);
    choose(econometrics, "dizoModelName", "Ordinary Least Squares");
    choose(econometrics, "dependentVariable", "Weight");
    select(econometrics, "allVariablesBrowser", {"Intercept", "Height", "Sex"});
    clickNamed(econometrics, "regressorsSelectButton");
    clickNamed(econometrics, "okButton");
    clickNamed(econometrics, "runButton");
    QTest::qWait(200);
    saveScreenshot(app.window, "norvatek-econometrics-window.png");
    EXPECT_EQ(app.econometrics->controller().fail(), "NO");

    QWidget* mixed = app.mixed;
    tabs->setCurrentWidget(mixed);
    choose(mixed, "dependentVariable", "After");
    select(mixed, "allVariablesBrowser", {"Intercept", "Before"});
    clickNamed(mixed, "fixedEffectsSelectButton");
    select(mixed, "allVariablesBrowser", {"Intercept"});
    clickNamed(mixed, "randomEffectsSelectButton");
    select(mixed, "allVariablesBrowser", {"Group"});
    clickNamed(mixed, "groupEffectsSelectButton");
    clickNamed(mixed, "runButton");
    QTest::qWait(200);
    saveScreenshot(app.window, "norvatek-mixed-effects-window.png");
    EXPECT_EQ(app.mixed->controller().fail(), "NO");
}

// An econometric report on a small laptop screen (1366 x 768), or on a large one at scale 1.5 (1280 x 720
// points): every figure of it, the coefficient table's p-values included, is seen without scrolling
// sideways (the significance stars after them may need a scroll); the output took the room from the
// model's controls, which stay whole, then from the variable lists as far as their names leave; the text
// may be smaller, never below the window's own. The p-value column was cut at the output's edge (at scale 1.5
// even with the controls at their least).
TEST_F(RegressionWindowsTest, AnEconometricReportIsSeenWholeOnASmallLaptopScreen) {
    RegressionWorkbench app;
    app.window.resize(norvatek::testing::smallScreenSize());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
    app.importSample(alerts());
    app.window.tabView()->setCurrentWidget(app.window.modulePage(QStringLiteral("regression_econometrics")));
    auto* tabs = app.window.findChild<QTabWidget*>(QStringLiteral("regressionEconometricsTabs"));
    ASSERT_NE(tabs, nullptr);
    QWidget* econometrics = app.econometrics;
    tabs->setCurrentWidget(econometrics);
    choose(econometrics, "dizoModelName", "Ordinary Least Squares");
    choose(econometrics, "dependentVariable", "Weight");
    select(econometrics, "allVariablesBrowser", {"Intercept", "Height", "Sex"});
    clickNamed(econometrics, "regressorsSelectButton");
    clickNamed(econometrics, "okButton");
    clickNamed(econometrics, "runButton");
    QCoreApplication::processEvents();
    auto* report = econometrics->findChild<QPlainTextEdit*>(QStringLiteral("testDIZOResultsView"));
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->toPlainText().contains(QStringLiteral("p-value")));
    // A line's end, without the blanks and the significance stars that may follow its last figure.
    const auto endOf = [](const QTextBlock& block) {
        const QString text = block.text();
        int last = static_cast<int>(text.size());
        while (last > 0 && (text[last - 1] == QLatin1Char(' ') || text[last - 1] == QLatin1Char('*'))) --last;
        QTextCursor end(block);
        end.setPosition(block.position() + last);
        return end;
    };
    // Every line laid out, as a scroll through the report would, before any is measured.
    for (QTextBlock block = report->document()->begin(); block.isValid(); block = block.next())
        report->cursorRect(endOf(block));
    QTest::qWait(20);
    int lines = 0;
    for (QTextBlock block = report->document()->begin(); block.isValid(); block = block.next()) {
        EXPECT_LE(report->cursorRect(endOf(block)).right(), report->viewport()->width())
            << block.text().toStdString();
        ++lines;
    }
    EXPECT_GT(lines, 10);
    EXPECT_GE(QFontInfo(report->font()).pointSizeF(), QFontInfo(econometrics->font()).pointSizeF());
    // The lists give room last, and only what their names leave.
    EXPECT_THAT(norvatek::testing::cutChoices(*econometrics), ::testing::IsEmpty());
    EXPECT_THAT(norvatek::testing::controlsCutSideways(*econometrics), ::testing::IsEmpty());
    EXPECT_THAT(norvatek::testing::cutFields(*econometrics), ::testing::IsEmpty());
    EXPECT_THAT(norvatek::testing::cutButtons(*econometrics), ::testing::IsEmpty());
    saveScreenshot(app.window,
                   norvatek::testing::sizedName("norvatek-econometric-report", app.window.size()).c_str());
}

// R's swiss in the econometrics window on a small laptop screen (1366 x 768), or on a large one at scale
// 1.5 (1280 x 720 points): every name shows whole in every variable list, each list in view with its
// borders, also once Open... has brought back a saved report, whose figures are all in view. The lists
// cut "Examination" and "Infant.Mortality" ("Agriculture" and "Education" at scale 1.5), and after Open...
// at scale 1.5 the effect lists lost their right borders and the p-values were cut at the output's edge.
TEST_F(RegressionWindowsTest, SwissNamesAndAnOpenedReportAreSeenWholeOnASmallLaptopScreen) {
    RegressionWorkbench app;
    app.window.resize(norvatek::testing::smallScreenSize());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
    app.importCsv(alerts(), std::string(NORVATEK_FIXTURES_DIR) + "/app/swiss.csv", "");
    app.window.tabView()->setCurrentWidget(app.window.modulePage(QStringLiteral("regression_econometrics")));
    auto* tabs = app.window.findChild<QTabWidget*>(QStringLiteral("regressionEconometricsTabs"));
    ASSERT_NE(tabs, nullptr);
    QWidget* econometrics = app.econometrics;
    tabs->setCurrentWidget(econometrics);
    const Names regressors = {"Intercept", "Agriculture", "Examination",
                              "Education", "Catholic",    "Infant.Mortality"};
    chooseEconometricModel(econometrics, "Ordinary Least Squares", "", "Fertility", regressors);
    clickNamed(econometrics, "okButton");
    clickNamed(econometrics, "runButton");
    ASSERT_EQ(app.econometrics->controller().fail(), "NO") << outputOf(econometrics, "testDIZOResultsView");
    // The longest names in the other two lists as well.
    select(econometrics, "allVariablesBrowser", {"Infant.Mortality", "Examination", "Agriculture"});
    clickNamed(econometrics, "weightSelectButton");
    select(econometrics, "allVariablesBrowser", {"Infant.Mortality", "Examination", "Agriculture"});
    clickNamed(econometrics, "groupEffectsSelectButton");
    const auto listsSeenWhole = [&](const std::string& when) {
        SCOPED_TRACE(when);
        QTest::qWait(20);
        EXPECT_THAT(norvatek::testing::cutChoices(*econometrics), ::testing::IsEmpty());
        EXPECT_THAT(norvatek::testing::controlsCutSideways(*econometrics), ::testing::IsEmpty());
        for (const QListWidget* list : econometrics->findChildren<QListWidget*>())
            EXPECT_EQ(list->visibleRegion().boundingRect(), list->rect()) << list->objectName().toStdString();
        EXPECT_THAT(
            norvatek::testing::linesPastEdge(*child<QPlainTextEdit>(econometrics, "testDIZOResultsView")),
            ::testing::IsEmpty());
    };
    listsSeenWhole("after the run");

    // The report saved, the output cleared, and the report opened again.
    const auto saved = root() / "swiss-report.txt";
    app.econometrics->controller().services().saveFile = [&saved] {
        return std::optional<std::string>(saved.string());
    };
    app.econometrics->controller().services().openFile = [&saved] {
        return OpenPanelResult{OpenPanelResult::Outcome::Chosen, saved.string()};
    };
    clickNamed(econometrics, "saveModelFileButton");
    ASSERT_TRUE(std::filesystem::exists(saved));
    const std::string report = outputOf(econometrics, "testDIZOResultsView");
    clickNamed(econometrics, "clearOutputButton");
    clickNamed(econometrics, "openSavedModelButton");
    ASSERT_NE(
        outputOf(econometrics, "testDIZOResultsView").find(report.substr(report.find("Regression Model"))),
        std::string::npos);
    listsSeenWhole("after Open...");
    saveScreenshot(app.window,
                   norvatek::testing::sizedName("norvatek-econometrics-swiss", app.window.size()).c_str());
}
