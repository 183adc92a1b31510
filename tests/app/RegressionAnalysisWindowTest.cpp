// The regression analysis window in the main window: runs from the widgets on the sample dataset (native,
// Group nominal, and CSV as loaded at launch) give the report of the same learner or fit alone and the
// peers' coefficients; record edits, insertions and deletions are undone and redone; a stop ends a run
// cleanly. Pictures of the regression report, the transformation panel and the volume chart.

#include "LocaleFree.h"
#include "ModelWindowWorkbench.h"
#include "PressedAgain.h"
#include "Readability.h"
#include "ReportMask.h"
#include "Screenshots.h"
#include "ShellFixture.h"
#include "ShownAtAlert.h"
#include "modelwindows/ModelRunReference.h"

#include "app/model/DynamicRegressionAnalysisView.h"
#include "app/shell/MainWindow.h"
#include "app/shell/Messages.h"
#include "app/shell/TabView.h"
#include "app/shell/VozazovStatAppDelegate.h"
#include "app/dataview/DataViewWindowController.h"
#include "app/workspace/DynamicStatisticsPane.h"
#include "app/workspace/StatisticsTestsPanel.h"
#include "app/workspace/TransformationPanelView.h"
#include "app/workspace/VolumeBarChartView.h"
#include "classifiers/regression/LinearRegression.h"
#include "classifiers/regression/MultinomialLogisticRegression.h"
#include "filters/NominalToBinary.h"
#include "filters/ReplaceMissingValues.h"
#include "matrix/ZoridStatRegression.h"
#include "modelwindows/Messages.h"
#include "platform/Random.h"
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
#include <QTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QUndoStack>
#include <QtTest/QTest>

#include <fmt/printf.h>
#include <gmock/gmock.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

using namespace norvatek;
using norvatek::testing::child;
using norvatek::testing::choose;
using norvatek::testing::columnsOf;
using norvatek::testing::saveScreenshot;
using norvatek::testing::select;
namespace msg = modelwindowsmsg;
using Names = std::vector<std::string>;

namespace {

struct AnalysisWorkbench : norvatek::testing::ModelWindowWorkbench {
    DynamicRegressionAnalysisView* regression = window.findChild<DynamicRegressionAnalysisView*>();
};

void check(QWidget* pane, const char* name, bool on) {
    child<QCheckBox>(pane, name)->setChecked(on);
}

// Picks a row of a radio group, as the user's click does.
void pickRow(QWidget* pane, const char* group, int row) {
    auto* box = child<QWidget>(pane, group);
    const auto buttons = box->findChildren<QRadioButton*>();
    ASSERT_GT(buttons.size(), row);
    buttons[row]->click();
}

std::string outputOf(QWidget* pane) {
    return child<QPlainTextEdit>(pane, "testResultsView")->toPlainText().toStdString();
}

// The report under the dated header.
std::string bodyOf(const std::string& report) {
    const std::string start = "\nOutput Results.\nDate:";
    EXPECT_EQ(report.rfind(start, 0), 0u);
    return report.substr(report.find('\n', start.size()) + 1);
}

using norvatek::testing::maskMeasured;

// The numbers printed after `pattern` (a regular expression) on its line.
std::vector<double> numbersAfter(const std::string& report, const std::string& pattern, std::size_t count) {
    std::string numbers;
    for (std::size_t i = 0; i < count; ++i) numbers += "[ \t]+(-?[0-9.]+)";
    std::smatch match;
    const bool found = std::regex_search(report, match, std::regex(pattern + numbers));
    EXPECT_TRUE(found) << pattern << " in\n" << report;
    std::vector<double> values;
    for (std::size_t i = 0; found && i < count; ++i)
        values.push_back(norvatek::testing::toDouble(match[i + 1].str()));
    values.resize(count, 0.0);
    return values;
}

// The coefficient of `name` in a linear model's formula ("0.7669 * Height +").
double termOf(const std::string& report, const std::string& name) {
    std::smatch match;
    const bool found = std::regex_search(report, match, std::regex("(-?[0-9.]+) \\* " + name + "\\b"));
    EXPECT_TRUE(found) << name << " in\n" << report;
    return found ? norvatek::testing::toDouble(match[1].str()) : 0.0;
}

using RegressionAnalysisWindowTest = norvatek::testing::ShellTest;

}  // namespace

TEST_F(RegressionAnalysisWindowTest, LinearAndLogisticRunsGiveTheLearnersReportAndThePeersCoefficients) {
    AnalysisWorkbench app;
    app.importSample(alerts());
    QWidget* pane = app.regression;
    ASSERT_NE(pane, nullptr);
    const auto data = DynamicStatisticsController::getZoridInstances();

    // Linear Regression ("None"), Weight ~ Height + Age with an intercept, on the training set.
    choose(pane, "modelSelectionPopup", "Linear Regression");
    choose(pane, "selectionMethodCombo", "None");
    choose(pane, "dependentVariablePopup", "Weight");
    select(pane, "variablesBrowserRegression", {"Height", "Age"});
    check(pane, "interceptButton", true);
    pickRow(pane, "validationMatrix", 3);
    alerts().scriptAnswer(0);  // the format notice: Continue
    alerts().scriptAnswer(1);  // the confirmation: Ok
    child<QPushButton>(pane, "regressionModelRunButton")->click();
    ASSERT_EQ(app.regression->controller().fail(), "NO");
    EXPECT_TRUE(alerts().contains("Analysis with: Linear Regression completed!", msg::kMayCheckOutput));
    const std::string linear = bodyOf(outputOf(pane));
    {
        LinearRegression learner;
        learner.turnChecksOn();
        NominalToBinary filter;
        std::vector<std::string> filterOptions = {"-N", "--"};
        filter.setOptions(filterOptions);
        learner.setM_TransformFilter(filter);
        auto model = columnsOf(*data, {"Age", "Height", "Weight"});
        learner.setM_Intercept(true);
        std::vector<std::string> options = {"-S 1", "-R 1e-08", "--"};
        learner.setOptions(options);
        const std::string alone =
            learner.runClassifier(learner, model, {"-no-cv", "-i", "-k", "-p first-last", "-c 2", "--"});
        EXPECT_EQ(maskMeasured(linear), maskMeasured(alone));
    }
    // R lm(Weight ~ Height + Age, TestData.csv), to the four decimals printed.
    EXPECT_NEAR(termOf(linear, "Height"), 0.7669017577983815, 1e-4);
    EXPECT_NEAR(termOf(linear, "Age"), -0.0823006065525608, 1e-4);
    EXPECT_NEAR(numbersAfter(linear, "Height \\+\n", 1)[0], -51.3532578328362561, 1e-4);

    // Logistic Regression, Group ~ Age + Before, on the training set.
    alerts().clear();
    choose(pane, "modelSelectionPopup", "Logistic Regression");
    choose(pane, "dependentVariablePopup", "Group");
    select(pane, "variablesBrowserRegression", {"Age", "Before"});
    check(pane, "interceptButton", true);
    pickRow(pane, "validationMatrix", 3);
    alerts().scriptAnswer(0);
    alerts().scriptAnswer(1);
    child<QPushButton>(pane, "regressionModelRunButton")->click();
    ASSERT_EQ(app.regression->controller().fail(), "NO");
    const std::string logistic = bodyOf(outputOf(pane));
    {
        MultinomialLogisticRegression learner;
        auto filter = std::make_shared<NominalToBinary>();
        learner.setM_NominalToBinary(filter);
        std::vector<std::string> options = {"-M -1", "--"};
        learner.setOptions(options);
        std::vector<std::string> filterOptions = {"-N", "--"};
        filter->setOptions(filterOptions);
        auto model = columnsOf(*data, {"Age", "Before", "Group"});
        filter->setInputFormat(*model);
        learner.setM_ReplaceMissingValues(std::make_shared<ReplaceMissingValues>());
        learner.setM_Intercept(true);
        const std::string alone =
            learner.runClassifier(learner, model,
                                  {"-no-cv", "-i", "-k", "-p first-last", "-distribution", "-c 2", "--"}) +
            learner.getM_OutputView();
        EXPECT_EQ(maskMeasured(logistic), maskMeasured(alone));
    }
    // R nnet::multinom(factor(Group) ~ Age + Before, TestData.csv) with group 1 as reference: the log odds of
    // groups 2 and 3 (Age -0.0190166118452, -0.0158960005018; Before 0.00421499265697, -0.02206380628281;
    // intercepts 0.279500907047, 3.848684732248). The learner takes the last group as reference: group 1
    // against 3 is minus R's group 3, group 2 against 3 the difference of R's two.
    const auto age = numbersAfter(logistic, "\n +Age", 2);
    EXPECT_NEAR(age[0], 0.0158960005018, 1e-4);
    EXPECT_NEAR(age[1], -0.0190166118452 + 0.0158960005018, 1e-4);
    const auto before = numbersAfter(logistic, "\n +Before", 2);
    EXPECT_NEAR(before[0], 0.02206380628281, 1e-4);
    EXPECT_NEAR(before[1], 0.00421499265697 + 0.02206380628281, 1e-4);
    const auto intercept = numbersAfter(logistic, "\nIntercept", 2);
    EXPECT_NEAR(intercept[0], -3.848684732248, 1e-4);
    EXPECT_NEAR(intercept[1], 0.279500907047 - 3.848684732248, 1e-4);
}

TEST_F(RegressionAnalysisWindowTest, SplineAndLeastSquaresRunsGiveTheFitsReport) {
    AnalysisWorkbench app;  // the sample dataset is CSV at launch
    QWidget* pane = app.regression;
    ASSERT_NE(pane, nullptr);
    // CSV data offers the least-squares fits alone.
    EXPECT_EQ(child<QComboBox>(pane, "modelSelectionPopup")->count(), 6);
    choose(pane, "modelSelectionPopup", "Simple Linear Least-Squares");
    choose(pane, "dependentVariablePopup", "Weight");
    select(pane, "variablesBrowserRegression", {"Height"});
    // The first fit has its constant without the user ticking the box.
    EXPECT_TRUE(child<QCheckBox>(pane, "interceptButton")->isChecked());
    auto* save = child<QPushButton>(pane, "saveModelFileButton");
    EXPECT_FALSE(save->isEnabled());
    child<QPushButton>(pane, "regressionModelRunButton")->click();
    ASSERT_EQ(app.regression->controller().fail(), "NO");
    const std::string leastSquares = bodyOf(outputOf(pane));
    // The report can be saved: Save... writes the output view's text.
    ASSERT_TRUE(save->isEnabled());
    const auto saved = root() / "least-squares.txt";
    app.regression->controller().services().saveFile = [&saved] {
        return std::optional<std::string>(saved.string());
    };
    save->click();
    std::ifstream savedFile(saved, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(savedFile), {}), outputOf(pane));
    std::string alone, flag = "NO";
    ZoridStatRegression::shared().regressionAnalysis(
        DynamicStatisticsController::getModelData()->rowDictionaries(), "Weight", {"Height"},
        "Simple Linear Least-Squares", std::nullopt, 1, alone, flag);
    EXPECT_EQ(leastSquares, alone);
    // R lm(Weight ~ Height, TestData.csv): -55.327557165778906, 0.768025574869103, to the digits printed.
    const auto intercept = numbersAfter(leastSquares, "\n +Intercept", 1);
    EXPECT_NEAR(intercept[0], -55.327557165778906, 1e-4);
    EXPECT_NEAR(numbersAfter(leastSquares, "\n +Height", 1)[0], 0.768025574869103, 1e-4);

    // Generalized linear model with a linear spline, poisson, Visits ~ Age, on native data.
    app.importSample(alerts());
    choose(pane, "modelSelectionPopup", "Generalized Linear Model With Spline");
    choose(pane, "familyPop", "poisson");
    choose(pane, "linkPop", "logarithmic");
    choose(pane, "splineBox", "Linear");
    choose(pane, "dependentVariablePopup", "Visits");
    select(pane, "variablesBrowserRegression", {"Age"});
    check(pane, "interceptButton", true);
    alerts().scriptAnswer(0);  // the format notice: Continue
    child<QPushButton>(pane, "regressionModelRunButton")->click();
    ASSERT_EQ(app.regression->controller().fail(), "NO") << outputOf(pane);
    const std::string spline = bodyOf(outputOf(pane));
    EXPECT_TRUE(alerts().contains("Analysis with: Generalized Linear Model With Spline completed!",
                                  msg::kMayCheckOutput));
    // R glm(Visits ~ Age, poisson, TestData.csv): -0.00497514481326355, 0.02101672250419814, to the three
    // decimals printed.
    EXPECT_NEAR(numbersAfter(spline, "\n0 +1", 1)[0], -0.00497514481326355, 1e-3);
    EXPECT_NEAR(numbersAfter(spline, "linear", 2)[1], 0.02101672250419814, 1e-3);
}

// mtcars with wt2 = 2 wt: every least-squares road leaves the aliased column out, says so, and gives the
// figures of the fit without it (R lm below).
const std::string kAliasedCars = std::string(NORVATEK_FIXTURES_DIR) + "/app/mtcars_aliased.csv";

// Runs the model of mpg on `independent` with the intercept and answers the report's body. The workspace's
// own reader capitalises the names of a CSV file; a native dataset keeps them.
std::string runOnCars(AnalysisWorkbench& app, platform::RecordingAlerts& alerts, const std::string& model,
                      const Names& independent, bool native) {
    QWidget* pane = app.regression;
    choose(pane, "modelSelectionPopup", model);
    choose(pane, "dependentVariablePopup", native ? "mpg" : "Mpg");
    select(pane, "variablesBrowserRegression", independent);
    check(pane, "interceptButton", true);
    if (native) {
        pickRow(pane, "validationMatrix", 3);
        alerts.scriptAnswer(0);  // the format notice: Continue
        alerts.scriptAnswer(1);  // the confirmation: Ok
    }
    child<QPushButton>(pane, "regressionModelRunButton")->click();
    EXPECT_EQ(app.regression->controller().fail(), "NO") << outputOf(pane);
    return bodyOf(outputOf(pane));
}

// The report from its coefficients on, without the lines that name the aliased columns.
std::string withoutAliased(const std::string& report, const Names& names) {
    std::string out;
    std::istringstream lines(report.substr(report.find("Coefficients:")));
    for (std::string line; std::getline(lines, line);) {
        bool aliased = line.find("Omitted due to exact collinearity:") != std::string::npos;
        for (const auto& name : names)
            aliased = aliased || std::regex_search(line, std::regex("^ *" + name + " .*NA"));
        if (!aliased) out += line + "\n";
    }
    return out;
}

TEST_F(RegressionAnalysisWindowTest, TheLeastSquaresFitsLeaveAnAliasedColumnOutAndSaySo) {
    AnalysisWorkbench app;
    app.keepCsv(alerts(), kAliasedCars);
    const std::string aliased =
        runOnCars(app, alerts(), "Simple Linear Least-Squares", {"Wt", "Hp", "Wt2"}, false);
    EXPECT_THAT(aliased, ::testing::HasSubstr("Omitted due to exact collinearity: Wt2\n"));
    // R lm(mpg ~ wt + hp + wt2, mtcars): wt2 NA; the others with their standard errors on 29 df.
    const struct {
        const char* name;
        double value, se;
    } coefficients[] = {{"Intercept", 37.227270116447194, 1.59878753799939366},
                        {"Wt", -3.877830742404682, 0.63273349437739512},
                        {"Hp", -0.031772946982161, 0.00902970967585572}};
    for (const auto& c : coefficients) {
        SCOPED_TRACE(c.name);
        const auto figures = numbersAfter(aliased, std::string("\n +") + c.name, 1);
        EXPECT_NEAR(figures[0], c.value, 1e-4);
        EXPECT_NEAR(numbersAfter(aliased, std::string("\n +") + c.name + " +-?[0-9.]+ \\+-", 1)[0], c.se,
                    1e-4);
    }
    EXPECT_THAT(aliased, ::testing::ContainsRegex("\n +Wt2 +NA \\+- +NA +NA\n"));
    // anova: regression 2 df, residuals 29 df with the sum of squares 195.0478.
    EXPECT_EQ(numbersAfter(aliased, "\n +Regression", 1)[0], 2);
    const auto deviations = numbersAfter(aliased, "\n +Deviations", 2);
    EXPECT_EQ(deviations[0], 29);
    EXPECT_NEAR(deviations[1], 195.0477547415, 1e-3);
    // Every other figure is that of the fit without the aliased column.
    EXPECT_EQ(
        withoutAliased(aliased, {"Wt2"}),
        withoutAliased(runOnCars(app, alerts(), "Simple Linear Least-Squares", {"Wt", "Hp"}, false), {}));

    // The quadratic surface in wt and wt2, where wt2, wt*wt2 and wt2^2 copy columns before them. R
    // lm(mpg ~ wt + wt2 + I(wt^2) + I(wt*wt2) + I(wt2^2)): those three NA, 29 residual df.
    const std::string surface =
        runOnCars(app, alerts(), "Quadratic Linear Least-Squares", {"Wt", "Wt2"}, false);
    EXPECT_THAT(surface, ::testing::HasSubstr("Omitted due to exact collinearity: Beta_2 Beta_4 Beta_5\n"));
    EXPECT_NEAR(numbersAfter(surface, "\nIntercept", 1)[0], 49.93081094945, 1e-4);
    EXPECT_NEAR(numbersAfter(surface, "\nBeta_1 ", 1)[0], -13.38033708357, 1e-4);
    EXPECT_NEAR(numbersAfter(surface, "\nBeta_3 ", 1)[0], 1.17108689383, 1e-4);
    EXPECT_EQ(numbersAfter(surface, "\n +Deviations", 1)[0], 29);
}

// The least-squares road on mtcars (CSV). Without the constant the sums of squares are taken about 0, as R's
// lm does: the regression has as many degrees of freedom as parameters and a sum of squares that cannot be
// negative (it showed 1 df and a negative sum). A degree-9 polynomial of hp says when its tolerance left
// directions of the design out (its R-squared 0.7836 passed for the fit's); a lower tolerance keeps them and
// reaches R's. Three rows and three parameters leave no degrees of freedom: refused, not "completed!".
TEST_F(RegressionAnalysisWindowTest, TheLeastSquaresFitsCountTheirDegreesOfFreedomAndSayWhatTheyLeftOut) {
    AnalysisWorkbench app;
    app.keepCsv(alerts(), kAliasedCars);
    QWidget* pane = app.regression;
    const auto run = [&](const char* model, const Names& independent, bool intercept, const char* tolerance) {
        alerts().clear();
        choose(pane, "modelSelectionPopup", model);
        choose(pane, "dependentVariablePopup", "Mpg");
        select(pane, "variablesBrowserRegression", independent);
        check(pane, "interceptButton", intercept);
        child<QLineEdit>(pane, "toleranceField")->setText(QString::fromLatin1(tolerance));
        child<QPushButton>(pane, "regressionModelRunButton")->click();
        EXPECT_EQ(app.regression->controller().fail(), "NO") << outputOf(pane);
        return bodyOf(outputOf(pane));
    };
    // R: anova(lm(mpg ~ wt + hp - 1, mtcars)) and its summary.
    const std::string origin = run("Simple Linear Least-Squares", {"Wt", "Hp"}, false, "");
    const auto regression = numbersAfter(origin, "\n +Regression", 2);
    EXPECT_EQ(regression[0], 2);
    EXPECT_NEAR(regression[1], 10200.6983341352, 1e-2);
    const auto deviations = numbersAfter(origin, "\n +Deviations", 2);
    EXPECT_EQ(deviations[0], 30);
    EXPECT_NEAR(deviations[1], 3841.611665865, 1e-2);
    const auto total = numbersAfter(origin, "\n +Total", 2);
    EXPECT_EQ(total[0], 32);
    EXPECT_NEAR(total[1], 14042.31, 0.05);  // six digits printed
    EXPECT_NEAR(numbersAfter(origin, "R-squared: ", 1)[0], 0.726425946595343, 1e-4);
    EXPECT_NEAR(numbersAfter(origin, "R-squared Adj: ", 1)[0], 0.708187676368365, 1e-4);

    // R: summary(lm(mpg ~ poly(hp, 9, raw = TRUE), mtcars))$r.squared, no coefficient aliased.
    const std::string dropped = run("Polynomial Regression", {"Hp"}, true, "");
    EXPECT_THAT(dropped, ::testing::ContainsRegex(
                             "[0-9]+ direction\\(s\\) of the design fell below the tolerance 1e-05"));
    const std::string kept = run("Polynomial Regression", {"Hp"}, true, "1e-13");
    EXPECT_THAT(kept, ::testing::Not(::testing::HasSubstr("direction(s)")));
    EXPECT_NEAR(numbersAfter(kept, "R-squared: ", 1)[0], 0.796638188398712, 1e-4);
    // The Legendre basis spans the same polynomials and says so alike.
    const std::string legendre = run("Legendre Polynomial", {"Hp"}, true, "");
    EXPECT_THAT(legendre, ::testing::ContainsRegex(
                              "[0-9]+ direction\\(s\\) of the design fell below the tolerance 1e-05"));

    const auto three = root() / "three.csv";
    writeFile(three, "y,a,b\n4,1,1\n3,2,1\n1,2,3\n");
    app.keepCsv(alerts(), three.string());
    choose(pane, "modelSelectionPopup", "Simple Linear Least-Squares");
    choose(pane, "dependentVariablePopup", "Y");
    select(pane, "variablesBrowserRegression", {"A", "B"});
    check(pane, "interceptButton", true);
    child<QPushButton>(pane, "regressionModelRunButton")->click();
    EXPECT_EQ(app.regression->controller().fail(), "YES");
    EXPECT_TRUE(alerts().contains(
        "Model Failed", "No. of obs (3) equals the no. of parameters (3): no degrees of freedom are left"));
    EXPECT_TRUE(alerts().contains("Regression Analysis with Model: Simple Linear Least-Squares Has Failed!"));
    EXPECT_FALSE(alerts().contains("Regression Analysis with: Simple Linear Least-Squares completed!"));
}

TEST_F(RegressionAnalysisWindowTest, TheRidgeFitLeavesAnAliasedColumnOutAndSaySo) {
    AnalysisWorkbench app;
    app.importCsv(alerts(), kAliasedCars, "");
    const std::string aliased = runOnCars(app, alerts(), "Ridge Regression", {"wt", "hp", "wt2"}, true);
    EXPECT_THAT(aliased, ::testing::HasSubstr("Omitted due to exact collinearity: wt2\n"));
    // R: the ridge 1e-5 on the centred wt and hp, solve(crossprod(X) + 1e-5 I, crossprod(X, y)) and the
    // constant from the means; the degrees of freedom of lm(mpg ~ wt + hp + wt2): 2 and 29.
    EXPECT_NEAR(numbersAfter(aliased, "\nwt", 1)[0], -3.8778284343088885, 1e-4);
    EXPECT_NEAR(numbersAfter(aliased, "\nhp", 1)[0], -0.0317729686782965, 1e-4);
    EXPECT_NEAR(numbersAfter(aliased, "\nIntercept", 1)[0], 37.2272658732779, 1e-4);
    EXPECT_EQ(numbersAfter(aliased, "\nRegression", 1)[0], 2);
    EXPECT_EQ(numbersAfter(aliased, "\nDeviation", 1)[0], 29);
    const std::string alone = runOnCars(app, alerts(), "Ridge Regression", {"wt", "hp"}, true);
    EXPECT_EQ(withoutAliased(aliased, {"wt2"}), withoutAliased(alone, {}));
}

// The learners of the model road that fit by least squares leave the aliased column out alike: the model
// text names it, the anova counts 2 and 29 degrees of freedom, and the model is that of the fit without it.
TEST_F(RegressionAnalysisWindowTest, TheLeastSquaresLearnersLeaveAnAliasedColumnOutAndSaySo) {
    AnalysisWorkbench app;
    app.importCsv(alerts(), kAliasedCars, "");
    // The model text and the anova before it, without the line naming the aliased column.
    const auto model = [](const std::string& report) {
        std::string text = maskMeasured(report.substr(0, report.find("=== Predictions")));
        const auto omitted = text.find("Omitted due to exact collinearity: wt2\n");
        if (omitted != std::string::npos)
            text.erase(omitted, std::string("Omitted due to exact collinearity: wt2\n").size());
        return text;
    };
    for (const char* learner : {"Linear Regression", "Pace Regression", "Robust Regression"}) {
        SCOPED_TRACE(learner);
        const std::string aliased = runOnCars(app, alerts(), learner, {"wt", "hp", "wt2"}, true);
        EXPECT_THAT(aliased, ::testing::HasSubstr("\nOmitted due to exact collinearity: wt2\n"));
        EXPECT_THAT(aliased, ::testing::Not(::testing::HasSubstr("* wt2")));
        EXPECT_EQ(numbersAfter(aliased, "\nRegression", 1)[0], 2);
        EXPECT_EQ(numbersAfter(aliased, "\nError", 1)[0], 29);
        EXPECT_EQ(model(aliased), model(runOnCars(app, alerts(), learner, {"wt", "hp"}, true)));
        if (std::string(learner) != "Robust Regression") {
            // R lm(mpg ~ wt + hp + wt2, mtcars), to the four decimals printed.
            EXPECT_NEAR(termOf(aliased, "wt"), -3.877830742404682, 1e-4);
            EXPECT_NEAR(termOf(aliased, "hp"), -0.031772946982161, 1e-4);
        }
    }
}

// Gradient descent with the squared loss on the unnormalised sample rows at the default learning rate: the
// weights leave the finite numbers, which is a failed run with its reason, never a report of "nan"
// coefficients; at a learning rate that suits the scale of the rows the same run completes.
TEST_F(RegressionAnalysisWindowTest, AGradientDescentThatDivergesIsAFailureWithItsReason) {
    AnalysisWorkbench app;
    app.importSample(alerts());
    QWidget* pane = app.regression;
    const auto run = [&](const char* rate) {
        alerts().clear();
        choose(pane, "modelSelectionPopup", "Stochastic Gradient Descent");
        choose(pane, "selectionMethodCombo", "Squared Loss (Regression)");
        choose(pane, "dependentVariablePopup", "Weight");
        select(pane, "variablesBrowserRegression", {"Height", "Age"});
        child<QLineEdit>(pane, "learningRateField")->setText(QString::fromLatin1(rate));
        alerts().scriptAnswer(0);  // the format notice: Continue
        alerts().scriptAnswer(1);  // the confirmation: Ok
        child<QPushButton>(pane, "regressionModelRunButton")->click();
    };
    run("");
    EXPECT_EQ(app.regression->controller().fail(), "YES");
    EXPECT_TRUE(alerts().contains("Stochastic gradient descent (SGD) diverged"));
    EXPECT_TRUE(alerts().contains("Test: Stochastic Gradient Descent Has Failed!", msg::kCheckDataSet));
    EXPECT_FALSE(alerts().contains("Analysis with: Stochastic Gradient Descent completed!"));
    EXPECT_FALSE(outputOf(pane).find("nan") != std::string::npos) << outputOf(pane);

    run("0.00001");
    ASSERT_EQ(app.regression->controller().fail(), "NO");
    EXPECT_TRUE(
        alerts().contains("Analysis with: Stochastic Gradient Descent completed!", msg::kMayCheckOutput));
    const std::string fitted = bodyOf(outputOf(pane));
    EXPECT_NE(fitted.find("Squared loss (linear regression)"), std::string::npos);
    EXPECT_EQ(fitted.find("nan"), std::string::npos) << fitted;
}

// Gradient descent on mpg ~ wt + hp of mtcars with the squared loss. At the window's defaults (rate 0.01, 30
// epochs) on the raw rows the steps overshoot: no model, with the reason (it once reported mpg = 3.2e71 hp +
// ...); at rate 0.0001 the weights stay finite but the loss grows, which is no model either. The normalize
// box reaches the learner: ticked, the same defaults give a model of the normalised predictors, which says
// that its 30 epochs ended before the loss settled; with epochs enough it settles near R's optimum.
TEST_F(RegressionAnalysisWindowTest, AGradientDescentIsAModelOnlyWhenItsLossFallsAndSaysWhetherItSettled) {
    AnalysisWorkbench app;
    app.importCsv(alerts(), kAliasedCars, "");
    QWidget* pane = app.regression;
    const auto run = [&](const char* rate, bool normalize, const char* epochs) {
        alerts().clear();
        choose(pane, "modelSelectionPopup", "Stochastic Gradient Descent");
        choose(pane, "selectionMethodCombo", "Squared Loss (Regression)");
        choose(pane, "dependentVariablePopup", "mpg");
        select(pane, "variablesBrowserRegression", {"wt", "hp"});
        child<QLineEdit>(pane, "learningRateField")->setText(QString::fromLatin1(rate));
        check(pane, "normalizeButton", normalize);
        child<QComboBox>(pane, "runsCombobox")->setCurrentText(QString::fromLatin1(epochs));
        alerts().scriptAnswer(0);  // the format notice: Continue
        alerts().scriptAnswer(1);  // the confirmation: Ok
        child<QPushButton>(pane, "regressionModelRunButton")->click();
        return app.regression->controller().fail() == "NO";
    };
    for (const char* rate : {"", "0.0001"}) {
        SCOPED_TRACE(rate);
        EXPECT_FALSE(run(rate, false, ""));
        EXPECT_TRUE(alerts().contains("Stochastic gradient descent (SGD) diverged"));
        EXPECT_TRUE(alerts().contains("Test: Stochastic Gradient Descent Has Failed!", msg::kCheckDataSet));
        EXPECT_FALSE(alerts().contains("Analysis with: Stochastic Gradient Descent completed!"));
    }

    ASSERT_TRUE(run("", true, ""));
    std::string report = bodyOf(outputOf(pane));
    EXPECT_THAT(report, ::testing::HasSubstr("(normalized) wt"));
    EXPECT_THAT(report, ::testing::HasSubstr("The descent did not converge in its 30 epochs"));
    EXPECT_EQ(platform::currentStatusMessage(), msg::kDescentNotConvergedStatus);

    ASSERT_TRUE(run("0.01", true, "5000"));
    report = bodyOf(outputOf(pane));
    EXPECT_THAT(report, ::testing::Not(::testing::HasSubstr("did not converge")));
    // R lm(mpg ~ wt + hp, mtcars): -3.87783074, -0.03177295, 37.22727012, on predictors scaled to [0, 1]
    // (wt over 1.513 .. 5.424, hp over 52 .. 335). A constant rate leaves the descent hovering near it.
    std::smatch model;
    ASSERT_TRUE(std::regex_search(
        report, model,
        std::regex("(-?[0-9.]+) \\(normalized\\) hp\n \\+ +(-?[0-9.]+) \\(normalized\\) wt\n "
                   "\\+ +(-?[0-9.]+)")))
        << report;
    EXPECT_NEAR(norvatek::testing::toDouble(model[1].str()), -0.03177295 * 283, 0.2);
    EXPECT_NEAR(norvatek::testing::toDouble(model[2].str()), -3.87783074 * 3.911, 0.2);
    EXPECT_NEAR(norvatek::testing::toDouble(model[3].str()),
                37.22727012 - 0.03177295 * 52 - 3.87783074 * 1.513, 0.2);
}

// The model road's anova. Least median of squares of Weight on After and Time (the sample) leaves squared
// errors above the total: no part is explained, so the regression row says "NA" where it showed a negative
// sum of squares and F. Linear regression on three rows with three coefficients is refused (its adjusted
// determination was "-inf").
TEST_F(RegressionAnalysisWindowTest, TheModelRoadsAnovaShowsNoNegativeSumsAndNeedsDegreesOfFreedom) {
    AnalysisWorkbench app;
    app.importSample(alerts());
    QWidget* pane = app.regression;
    const auto run = [&](const char* model, const char* dependent, const Names& independent,
                         const char* method) {
        alerts().clear();
        choose(pane, "modelSelectionPopup", model);
        choose(pane, "selectionMethodCombo", method);
        choose(pane, "dependentVariablePopup", dependent);
        select(pane, "variablesBrowserRegression", independent);
        check(pane, "interceptButton", true);
        pickRow(pane, "validationMatrix", 3);
        alerts().scriptAnswer(0);  // the format notice: Continue
        alerts().scriptAnswer(1);  // the confirmation: Ok
        child<QPushButton>(pane, "regressionModelRunButton")->click();
        return app.regression->controller().fail() == "NO";
    };
    ASSERT_TRUE(run("Robust Regression", "Weight", {"After", "Time"}, "M5"));
    const std::string robust = bodyOf(outputOf(pane));
    EXPECT_THAT(robust, ::testing::ContainsRegex("\nRegression\t +2.0000 +NA +NA +NA"));
    EXPECT_THAT(robust,
                ::testing::HasSubstr("The squared errors of the fit exceed the total sum of squares"));
    EXPECT_THAT(robust, ::testing::Not(::testing::ContainsRegex("\nRegression\t +2.0000 +-")));
    EXPECT_THAT(robust, ::testing::Not(::testing::HasSubstr("Coefficient of Multiple Determination")));

    const auto three = root() / "three.csv";
    writeFile(three, "y,a,b\n4,1,1\n3,2,1\n1,2,3\n");
    app.importCsv(alerts(), three.string(), "");
    EXPECT_FALSE(run("Linear Regression", "y", {"a", "b"}, "None"))
        << outputOf(pane);  // both coefficients kept
    EXPECT_TRUE(alerts().contains(
        "Evaluation Error",
        "No. of rows (3) equals the no. of coefficients (3): no degrees of freedom are left"));
    EXPECT_TRUE(alerts().contains("Test: Linear Regression Has Failed!"));
    EXPECT_THAT(outputOf(pane), ::testing::Not(::testing::HasSubstr("inf")));
}

// The generalized linear model with a weight variable (the sample with w, missing at eight rows): choosing
// the weight leaves the analyst's predictors chosen (every variable was selected again, so that all of them
// became predictors unnoticed), the weight column reaches the fitter (it was refused as "not a column of the
// data"), and a row whose weight is missing is left out. R: glm(Visits ~ Age, poisson, weights = w).
TEST_F(RegressionAnalysisWindowTest, TheGeneralizedLinearModelTakesItsWeightVariable) {
    AnalysisWorkbench app;
    app.importCsv(alerts(), std::string(NORVATEK_FIXTURES_DIR) + "/app/testdata_weights.csv", "2");
    QWidget* pane = app.regression;
    choose(pane, "modelSelectionPopup", "Generalized Linear Model With Spline");
    choose(pane, "familyPop", "poisson");
    choose(pane, "linkPop", "logarithmic");
    choose(pane, "splineBox", "Linear");
    choose(pane, "dependentVariablePopup", "Visits");
    select(pane, "variablesBrowserRegression", {"Age"});
    choose(pane, "weightPop", "w");
    auto* browser = child<QListWidget>(pane, "variablesBrowserRegression");
    EXPECT_TRUE(browser->findItems(QStringLiteral("w"), Qt::MatchExactly).isEmpty());
    ASSERT_EQ(browser->selectedItems().size(), 1);
    EXPECT_EQ(browser->selectedItems().front()->text(), QStringLiteral("Age"));
    check(pane, "interceptButton", true);
    alerts().scriptAnswer(0);  // the format notice: Continue
    child<QPushButton>(pane, "regressionModelRunButton")->click();
    ASSERT_EQ(app.regression->controller().fail(), "NO") << alerts().last().informativeText;
    const std::string report = bodyOf(outputOf(pane));
    EXPECT_THAT(report, ::testing::HasSubstr("Number of observations:        192"));
    EXPECT_THAT(report, ::testing::HasSubstr("df of deviance=    190.00000"));
    EXPECT_NEAR(numbersAfter(report, "intercept:", 1)[0], 0.0276831430405554, 1e-4);
    EXPECT_NEAR(numbersAfter(report, "linear", 2)[1], 0.0199813824385409, 1e-3);
}

// A percentage split draws its training rows from the seed the window shows: two runs with the same seed give
// the same model, whatever the process-wide generator holds (R-squared 0.5250, then 0.4881, before).
TEST_F(RegressionAnalysisWindowTest, APercentageSplitDrawsFromTheWindowsSeed) {
    AnalysisWorkbench app;
    app.importSample(alerts());
    QWidget* pane = app.regression;
    const auto run = [&](std::uint64_t processSeed) {
        platform::random::seed(processSeed);
        alerts().clear();
        choose(pane, "modelSelectionPopup", "Linear Regression");
        choose(pane, "dependentVariablePopup", "Weight");
        select(pane, "variablesBrowserRegression", {"Height", "Age"});
        pickRow(pane, "validationMatrix", 0);
        child<QLineEdit>(pane, "pctSplit")->setText(QStringLiteral("66"));
        child<QLineEdit>(pane, "seedField")->setText(QStringLiteral("5"));
        check(pane, "preserveOrderButton", false);
        alerts().scriptAnswer(0);  // the format notice: Continue
        alerts().scriptAnswer(1);  // the confirmation: Ok
        child<QPushButton>(pane, "regressionModelRunButton")->click();
        EXPECT_EQ(app.regression->controller().fail(), "NO");
        return maskMeasured(bodyOf(outputOf(pane)));
    };
    const std::string first = run(1);
    EXPECT_THAT(first, ::testing::HasSubstr("=== Predictions on test data ==="));
    EXPECT_EQ(run(2), first);
    EXPECT_EQ(run(3), first);
}

namespace {

// The blank-separated words of a line, as [first, end) character positions.
std::vector<std::pair<int, int>> wordsOf(const QString& line) {
    std::vector<std::pair<int, int>> words;
    for (int i = 0; i < line.size();) {
        if (line[i] == QLatin1Char(' ')) {
            ++i;
            continue;
        }
        const int first = i;
        while (i < line.size() && line[i] != QLatin1Char(' ')) ++i;
        words.emplace_back(first, i);
    }
    return words;
}

// A line of the listing of Weight by Height and Age: its number, the actual and predicted value, the error
// and the row's Age and Height.
const std::regex kListingLine(R"( *\d+ +(-?[0-9.]+) +(-?[0-9.]+) +(-?[0-9.]+) +\(\d+,[0-9.]+\))");
const std::string kListingHeading = " Obs#     actual  predicted      error (Age,Height)";

// The correlation coefficient, mean absolute and root mean squared error of the summary `figures` are those
// of the listing lines in `lines`.
void expectFiguresOfLines(const std::string& figures, const std::string& lines) {
    double n = 0, sa = 0, sp = 0, saa = 0, spp = 0, sap = 0, absolute = 0, squared = 0;
    std::istringstream in(lines);
    for (std::string text; std::getline(in, text);) {
        std::smatch cells;
        if (!std::regex_match(text, cells, kListingLine)) continue;
        const double actual = norvatek::testing::toDouble(cells[1].str()),
                     predicted = norvatek::testing::toDouble(cells[2].str());
        const double error = norvatek::testing::toDouble(cells[3].str());
        n += 1;
        sa += actual, sp += predicted, saa += actual * actual, spp += predicted * predicted;
        sap += actual * predicted, absolute += std::abs(error), squared += error * error;
    }
    ASSERT_EQ(n, numbersAfter(figures, "Total Number of Observations or Entities", 1)[0]);
    EXPECT_NEAR(numbersAfter(figures, "Mean absolute error", 1)[0], absolute / n, 1e-3);
    EXPECT_NEAR(numbersAfter(figures, "Root Mean  squared  error", 1)[0], std::sqrt(squared / n), 1e-3);
    EXPECT_NEAR(numbersAfter(figures, "Correlation coefficient", 1)[0],
                (n * sap - sa * sp) / std::sqrt((n * saa - sa * sa) * (n * spp - sp * sp)), 1e-3);
}

}  // namespace

// A percentage split reports the error on the rows it sets aside, in the figures of the lines it lists under
// their columns' headings, and the error on the rows it trains on. The listing came alone: no figures.
TEST_F(RegressionAnalysisWindowTest, APercentageSplitGivesItsErrorOverItsHeadedListing) {
    AnalysisWorkbench app;
    app.importSample(alerts());
    QWidget* pane = app.regression;
    choose(pane, "modelSelectionPopup", "Linear Regression");
    choose(pane, "dependentVariablePopup", "Weight");
    select(pane, "variablesBrowserRegression", {"Height", "Age"});
    pickRow(pane, "validationMatrix", 0);
    child<QLineEdit>(pane, "pctSplit")->setText(QStringLiteral("66"));
    alerts().scriptAnswer(0);  // the format notice: Continue
    alerts().scriptAnswer(1);  // the confirmation: Ok
    child<QPushButton>(pane, "regressionModelRunButton")->click();
    ASSERT_EQ(app.regression->controller().fail(), "NO");
    const std::string report = bodyOf(outputOf(pane));

    const std::size_t training = report.find("\n=== Error on training split ===\n");
    const std::size_t summary = report.find("\n=== Error on test split ===\n");
    const std::size_t listing = report.find("=== Predictions on test data ===");
    ASSERT_NE(training, std::string::npos);
    ASSERT_NE(summary, std::string::npos);
    ASSERT_NE(listing, std::string::npos);
    ASSERT_LT(summary, listing);
    EXPECT_EQ(numbersAfter(report.substr(training, summary - training),
                           "Total Number of Observations or Entities", 1)[0],
              132.0);  // 66 % of the 200 rows
    expectFiguresOfLines(report.substr(summary, listing - summary), report.substr(listing));

    // The set-aside rows' lines, all 68 together, straight under the headings.
    std::istringstream lines(report.substr(listing));
    std::string line;
    while (std::getline(lines, line) && line != kListingHeading) {
        if (std::regex_match(line, kListingLine)) {
            ADD_FAILURE() << "a line before the headings: " << line;
        }
    }
    ASSERT_EQ(line, kListingHeading);
    long listed = 0;
    while (std::getline(lines, line) && std::regex_match(line, kListingLine)) ++listed;
    EXPECT_EQ(listed, 68);
}

// A cross-validation on a small laptop screen (1366 x 768) reports the error of its folds, in the figures of
// the lines it lists, and heads every run of listing lines (those of the training rows and of each fold)
// with its columns' captions, each caption over its own column and all in view. The listing came alone:
// no figures of the folds, and lines of bare numbers.
TEST_F(RegressionAnalysisWindowTest, ACrossValidationGivesItsErrorUnderHeadedColumnsSeenWhole) {
    AnalysisWorkbench app;
    app.window.resize(norvatek::testing::smallScreenSize());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
    app.importSample(alerts());
    app.window.tabView()->setCurrentWidget(app.window.modulePage(QStringLiteral("regression_econometrics")));
    auto* tabs = app.window.findChild<QTabWidget*>(QStringLiteral("regressionEconometricsTabs"));
    ASSERT_NE(tabs, nullptr);
    QWidget* pane = app.regression;
    tabs->setCurrentWidget(pane);
    choose(pane, "modelSelectionPopup", "Linear Regression");
    choose(pane, "dependentVariablePopup", "Weight");
    select(pane, "variablesBrowserRegression", {"Height", "Age"});
    pickRow(pane, "validationMatrix", 1);
    choose(pane, "runsCombobox", "5");
    alerts().scriptAnswer(0);  // the format notice: Continue
    alerts().scriptAnswer(1);  // the confirmation: Ok
    child<QPushButton>(pane, "regressionModelRunButton")->click();
    ASSERT_EQ(app.regression->controller().fail(), "NO");
    const std::string report = bodyOf(outputOf(pane));

    const std::size_t summary = report.find("\n=== Cross-Validation ===\n");
    const std::size_t listing = report.find("=== Predictions under cross-validation ===");
    ASSERT_NE(summary, std::string::npos);
    ASSERT_NE(listing, std::string::npos);
    ASSERT_LT(summary, listing);
    // The listing under cross-validation: every row once, its actual and predicted value and the error.
    EXPECT_EQ(numbersAfter(report.substr(summary, listing - summary),
                           "Total Number of Observations or Entities", 1)[0],
              200.0);
    expectFiguresOfLines(report.substr(summary, listing - summary), report.substr(listing));

    // As shown: each run of listing lines under the captions, in the output's own layout.
    auto* view = child<QPlainTextEdit>(pane, "testResultsView");
    const QString heading = QString::fromStdString(kListingHeading);
    const auto xOf = [view](const QTextBlock& block, int position) {
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + position);
        return view->cursorRect(cursor).x();
    };
    // Every line laid out, as a scroll through the report would, before any is measured.
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
        xOf(block, static_cast<int>(block.text().size()));
    QTest::qWait(20);
    const int right = view->viewport()->width();
    int headings = 0, lines = 0;
    std::vector<std::pair<int, int>> captions;  // x from and to of each caption of the last heading
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const auto words = wordsOf(text);
        std::vector<std::pair<int, int>> spans;
        for (const auto& [first, end] : words) spans.emplace_back(xOf(block, first), xOf(block, end));
        if (text == heading) {
            ++headings;
            captions = spans;
            if (spans.back().second > right) {
                ADD_FAILURE() << "heading beyond the output's edge: " << spans.back().second << " > "
                              << right;
            }
            continue;
        }
        if (!std::regex_match(text.toStdString(), kListingLine)) {
            captions.clear();
            continue;
        }
        ++lines;
        if (captions.size() != spans.size()) {
            ADD_FAILURE() << "no heading over: " << text.toStdString();
            continue;
        }
        if (spans.back().second > right) {
            ADD_FAILURE() << "beyond the output's edge: " << text.toStdString();
        }
        // Each caption reaches over its own cell and over no other.
        const auto overlap = [](std::pair<int, int> a, std::pair<int, int> b) {
            return a.first < b.second && b.first < a.second;
        };
        for (std::size_t k = 0; k < spans.size(); ++k)
            for (std::size_t j = 0; j < spans.size(); ++j)
                if (overlap(captions[k], spans[j]) != (j == k)) {
                    ADD_FAILURE() << "caption " << k << " and cell " << j << " of: " << text.toStdString();
                }
    }
    EXPECT_EQ(headings, 1 + 5);  // the training rows, then each fold
    EXPECT_EQ(lines, 200 + 200);
    saveScreenshot(
        app.window,
        norvatek::testing::sizedName("norvatek-cross-validation-report", app.window.size()).c_str());
}

TEST_F(RegressionAnalysisWindowTest, RecordEditsInsertionsAndDeletionsAreUndoneAndRedone) {
    AnalysisWorkbench app;
    auto& view = *app.regression;
    auto* table = child<QTableView>(&view, "regressionRecordsTable");
    ASSERT_NE(table, nullptr);
    const QModelIndex cell = table->model()->index(0, 1);
    const QVariant before = cell.data();
    ASSERT_TRUE(table->model()->setData(cell, QStringLiteral("999")));
    EXPECT_EQ(cell.data().toString(), QStringLiteral("999"));
    EXPECT_EQ(view.undoStack().undoText(), QStringLiteral("Edit"));
    view.undoStack().undo();
    EXPECT_EQ(cell.data(), before);
    view.undoStack().redo();
    EXPECT_EQ(cell.data().toString(), QStringLiteral("999"));

    // A record inserted after the selected one (missing values, the next observation number) and the
    // selected record deleted, by the buttons; each is undone and redone.
    auto* model = table->model();
    const int rows = model->rowCount();
    const auto cellsOf = [model](int row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        return cells;
    };
    const QStringList second = cellsOf(1);
    table->setCurrentIndex(model->index(0, 0));
    child<QPushButton>(&view, "insertRecordButton")->click();
    ASSERT_EQ(model->rowCount(), rows + 1);
    EXPECT_EQ(view.undoStack().undoText(), QStringLiteral("Insert Record"));
    const QStringList inserted = cellsOf(1);
    EXPECT_EQ(inserted.count(QStringLiteral(".")), model->columnCount() - 1);
    EXPECT_TRUE(inserted.contains(QString::number(rows + 1)));
    EXPECT_EQ(cellsOf(2), second);
    view.undoStack().undo();
    EXPECT_EQ(model->rowCount(), rows);
    EXPECT_EQ(cellsOf(1), second);
    view.undoStack().redo();
    EXPECT_EQ(cellsOf(1), inserted);

    table->setCurrentIndex(model->index(2, 0));
    child<QPushButton>(&view, "deleteRecordButton")->click();
    EXPECT_EQ(view.undoStack().undoText(), QStringLiteral("Delete Record"));
    ASSERT_EQ(model->rowCount(), rows);
    EXPECT_NE(cellsOf(2), second);
    child<QPushButton>(&view, "undoRecordButton")->click();
    EXPECT_EQ(cellsOf(2), second);
    child<QPushButton>(&view, "redoRecordButton")->click();
    EXPECT_NE(cellsOf(2), second);
    // Undoing every step gives the rows as loaded.
    while (view.undoStack().canUndo()) view.undoStack().undo();
    EXPECT_EQ(model->rowCount(), rows);
    EXPECT_EQ(cell.data(), before);
    EXPECT_EQ(cellsOf(1), second);
}

TEST_F(RegressionAnalysisWindowTest, AStopEndsTheRunCleanly) {
    AnalysisWorkbench app;
    app.importSample(alerts());
    QWidget* pane = app.regression;
    choose(pane, "modelSelectionPopup", "Simple Logistic Regression");
    choose(pane, "dependentVariablePopup", "Group");
    select(pane, "variablesBrowserRegression", {"Age", "Before", "Height", "Weight"});
    pickRow(pane, "validationMatrix", 1);
    alerts().scriptAnswer(0);  // the format notice: Continue
    alerts().scriptAnswer(1);  // the confirmation: Ok
    platform::setResponsivenessHook([] { QCoreApplication::processEvents(); });
    QTest::qWait(60);
    QTimer::singleShot(0, [&app] { app.window.executionModelStopButton()->click(); });
    child<QPushButton>(pane, "regressionModelRunButton")->click();
    platform::setResponsivenessHook({});
    EXPECT_EQ(app.window.msgTxtFieldObj()->text().toStdString(), msg::kStoppedByUser);
    EXPECT_EQ(app.regression->controller().fail(), "YES");
    EXPECT_FALSE(child<QPushButton>(pane, "saveModelFileButton")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(pane, "regressionModelRunButton")->isEnabled());
}

// A run the user cancels in one of its questions (the confirmation "Model and Variable Selection", whose
// first button "Cancel" is the one Enter presses, or the question for a test set) is cancelled: no failure
// alert, no "Finished With Error", and the output stays as it was. It ended "Test: ... Has Failed!". Cancel
// in the model road's first question ends the run before anything ran: the status line keeps its text (it
// said "Finished With Error"), no longer busy.
TEST_F(RegressionAnalysisWindowTest, ACancelledRunIsCancelledNotFailed) {
    AnalysisWorkbench app;
    app.importSample(alerts());
    QWidget* pane = app.regression;
    struct Case {
        const char* what;
        int validationRow;
        std::vector<int> answers;
        std::string question;
        std::string status;
    };
    const std::string starting = fmt::sprintf(msg::kStarting, "Linear Regression");
    const std::string cancelled = fmt::sprintf(msg::kRunCancelled, "Linear Regression");
    const Case cases[] = {
        {"the format notice", 3, {1}, fmt::sprintf(msg::kRunningWithModel, "Linear Regression"), starting},
        {"the confirmation", 3, {0, 0}, msg::kModelAndVariableSelection, cancelled},
        {"the test set's question", 2, {0, 2}, msg::kSupplyValidation, cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        choose(pane, "modelSelectionPopup", "Linear Regression");
        choose(pane, "dependentVariablePopup", "Weight");
        select(pane, "variablesBrowserRegression", {"Height", "Age"});
        pickRow(pane, "validationMatrix", c.validationRow);
        const std::string before = outputOf(pane);
        const bool saveable = child<QPushButton>(pane, "saveModelFileButton")->isEnabled();
        alerts().clear();
        for (int answer : c.answers) alerts().scriptAnswer(answer);  // the format notice first: 0 Continue
        child<QPushButton>(pane, "regressionModelRunButton")->click();
        ASSERT_TRUE(alerts().contains(c.question)) << c.question;
        EXPECT_EQ(alerts().last().title, c.question);  // the last word is the user's
        for (const auto& alert : alerts().alerts()) {
            EXPECT_EQ(alert.title.find("Has Failed"), std::string::npos) << alert.title;
            if (alert.title == msg::kModelAndVariableSelection) {
                EXPECT_THAT(alert.buttons, ::testing::ElementsAre("Cancel", "Ok"));
            }
        }
        EXPECT_EQ(app.window.msgTxtFieldObj()->text().toStdString(), c.status);
        EXPECT_FALSE(platform::statusMessageBusy());
        EXPECT_EQ(app.regression->controller().fail(), "YES");
        EXPECT_EQ(outputOf(pane), before);
        // A run cancelled once it had begun leaves no model to save; one cancelled before leaves Save as it
        // was.
        EXPECT_EQ(child<QPushButton>(pane, "saveModelFileButton")->isEnabled(),
                  c.status == starting && saveable);
    }
}

// The alert that says a run completed ("You may check the output") comes over the run's report: on the
// model road (a generalized linear model) and on the least-squares road it came over the view as it was
// before the run, empty or the earlier report, the report following once the alert was answered.
TEST_F(RegressionAnalysisWindowTest, TheCompletedAlertComesOverItsReport) {
    AnalysisWorkbench app;
    QWidget* pane = app.regression;
    const auto shownAt = [pane](const std::string& title) {
        return std::make_unique<norvatek::testing::ShownAtAlert>(title, [pane] { return outputOf(pane); });
    };
    // Least squares on the CSV data of the launch.
    choose(pane, "modelSelectionPopup", "Simple Linear Least-Squares");
    choose(pane, "dependentVariablePopup", "Weight");
    select(pane, "variablesBrowserRegression", {"Height"});
    {
        const auto seen = shownAt(fmt::sprintf(msg::kRegressionCompleted, "Simple Linear Least-Squares"));
        child<QPushButton>(pane, "regressionModelRunButton")->click();
        ASSERT_EQ(seen->seen().size(), 1u) << alerts().last().title;
        EXPECT_EQ(seen->seen().front(), outputOf(pane));
        EXPECT_THAT(seen->seen().front(), ::testing::HasSubstr("Weight"));
    }
    // A generalized linear model on the native data.
    app.importSample(alerts());
    choose(pane, "modelSelectionPopup", "Generalized Linear Model With Spline");
    choose(pane, "familyPop", "poisson");
    choose(pane, "linkPop", "logarithmic");
    choose(pane, "splineBox", "Linear");
    choose(pane, "dependentVariablePopup", "Visits");
    select(pane, "variablesBrowserRegression", {"Age"});
    alerts().scriptAnswer(0);  // the format notice: Continue
    const std::string before = outputOf(pane);
    const auto seen = shownAt(fmt::sprintf(msg::kAnalysisCompleted, "Generalized Linear Model With Spline"));
    child<QPushButton>(pane, "regressionModelRunButton")->click();
    ASSERT_EQ(seen->seen().size(), 1u) << alerts().last().title;
    EXPECT_NE(seen->seen().front(), before);
    EXPECT_EQ(seen->seen().front(), outputOf(pane));
    EXPECT_THAT(seen->seen().front(), ::testing::HasSubstr("df of deviance"));
}

// One run at a time: Run Regression pressed again while a cross-validated run goes on (delivered at the
// run's poll of the stop button, as a click waiting its turn is) starts nothing. The window's controls are
// disabled while the run goes on and Stop is not; they are enabled after it. A run started inside the first
// took the first run's answers to its two questions silently, and both ended "Finished Successfully".
TEST_F(RegressionAnalysisWindowTest, RunPressedAgainDuringACrossValidationStartsNothing) {
    AnalysisWorkbench app;
    app.importSample(alerts());
    QWidget* pane = app.regression;
    choose(pane, "modelSelectionPopup", "Linear Regression");
    choose(pane, "dependentVariablePopup", "Weight");
    select(pane, "variablesBrowserRegression", {"Height", "Age"});
    pickRow(pane, "validationMatrix", 1);
    choose(pane, "runsCombobox", "5");
    auto* run = child<QPushButton>(pane, "regressionModelRunButton");
    const std::vector<QWidget*> controls = {
        run, child<QComboBox>(pane, "modelSelectionPopup"), child<QComboBox>(pane, "dependentVariablePopup"),
        child<QListWidget>(pane, "variablesBrowserRegression"), app.window.executionModelStopButton()};
    const auto status = std::make_shared<norvatek::testing::StatusCounted>("Finished Successfully");
    const auto previous = platform::setStatusHandler(status);
    alerts().scriptAnswer(0);  // the format notice: Continue
    alerts().scriptAnswer(1);  // the confirmation: Ok
    {
        norvatek::testing::PressedAgain again(
            norvatek::testing::PressedAgain::At::FirstPoll, [run] { run->click(); }, controls);
        run->click();
        EXPECT_TRUE(again.pressed());
        EXPECT_EQ(again.enabledWhileRunning(), (std::vector<bool>{false, false, false, false, true}));
        EXPECT_EQ(again.enabledNow(), std::vector<bool>(controls.size(), true));
    }
    platform::setStatusHandler(previous);
    EXPECT_EQ(status->times, 1);
    EXPECT_EQ(alerts().count(), 3u);  // the two questions and the completion, of one run
    EXPECT_EQ(app.regression->controller().fail(), "NO");
}

// The statistics workspace runs one thing at a time with the other windows, both ways. During a
// cross-validated regression, its Run Test, Load CSV..., Load Zorid..., Reload and the data view's Insert
// Row and Delete Row are held (a one-way analysis of variance ran inside another window's run, and a row
// was deleted under the running model); pressed then, they do nothing. During the workspace's own run (a
// one-way analysis of variance, at its question) the regression window's run is held. Both come back
// after the runs.
TEST_F(RegressionAnalysisWindowTest, TheWorkspaceRunsOneAtATimeWithTheOtherWindows) {
    AnalysisWorkbench app;
    app.importSample(alerts());
    QWidget* pane = app.regression;
    choose(pane, "modelSelectionPopup", "Linear Regression");
    choose(pane, "dependentVariablePopup", "Weight");
    select(pane, "variablesBrowserRegression", {"Height", "Age"});
    pickRow(pane, "validationMatrix", 1);
    choose(pane, "runsCombobox", "5");
    auto* workspace = app.pane->findChild<StatisticsTestsPanel*>();
    ASSERT_NE(workspace, nullptr);
    app.pane->findChild<QPushButton*>("showDataButton")->click();
    DataViewWindowController* data = app.pane->dataViewController();
    ASSERT_NE(data, nullptr);
    data->tableView()->selectRow(0);
    auto* deleteRow = child<QPushButton>(data->window(), "deleteRowButton");
    const std::vector<QWidget*> held = {workspace->runButton(),
                                        child<QPushButton>(app.pane, "loadDataButton"),
                                        child<QPushButton>(app.pane, "loadZoridButton"),
                                        child<QPushButton>(app.pane, "refreshDataButton"),
                                        child<QPushButton>(data->window(), "insertRowButton"),
                                        deleteRow};
    const std::size_t rows = DynamicStatisticsController::getModelData()->rowCount();
    alerts().scriptAnswer(0);  // the format notice: Continue
    alerts().scriptAnswer(1);  // the confirmation: Ok
    {
        norvatek::testing::PressedAgain during(
            norvatek::testing::PressedAgain::At::FirstPoll,
            [&] {
                deleteRow->click();
                workspace->runButton()->click();
            },
            held);
        child<QPushButton>(pane, "regressionModelRunButton")->click();
        EXPECT_TRUE(during.pressed());
        EXPECT_EQ(during.enabledWhileRunning(), std::vector<bool>(held.size(), false));
        EXPECT_EQ(during.enabledNow(), std::vector<bool>(held.size(), true));
    }
    EXPECT_EQ(app.regression->controller().fail(), "NO");
    EXPECT_EQ(DynamicStatisticsController::getModelData()->rowCount(), rows);
    EXPECT_TRUE(workspace->testResultsView()->toPlainText().isEmpty());

    // The other way: the workspace's analysis of variance holds the regression window's run.
    app.pane->controller().xVariables({"Height", "Weight"});
    workspace->nonparametricButton()->setChecked(true);
    workspace->statisticPopup()->setCurrentText(QStringLiteral("Anova: One-Way"));
    auto* regressionRun = child<QPushButton>(pane, "regressionModelRunButton");
    alerts().clear();
    {
        norvatek::testing::PressedAgain during(
            norvatek::testing::PressedAgain::At::FirstQuestion, [regressionRun] { regressionRun->click(); },
            {regressionRun, workspace->runButton()});
        workspace->runButton()->click();
        EXPECT_TRUE(during.pressed());
        EXPECT_EQ(during.enabledWhileRunning(), (std::vector<bool>{false, false}));
        EXPECT_EQ(during.enabledNow(), (std::vector<bool>{true, true}));
    }
    EXPECT_THAT(workspace->testResultsView()->toPlainText().toStdString(), ::testing::HasSubstr("Anova"));
    EXPECT_FALSE(alerts().contains(fmt::sprintf(msg::kRegressionCompleted, "Linear Regression")));
}

// On CSV data the one-variable fits ask whether to go on with the first variable alone; "Cancel" there
// cancels the run too (it said "Regression Analysis with Model: ... Has Failed!").
TEST_F(RegressionAnalysisWindowTest, ACancelledLeastSquaresFitIsCancelledNotFailed) {
    AnalysisWorkbench app;  // the sample dataset is CSV at launch
    QWidget* pane = app.regression;
    choose(pane, "modelSelectionPopup", "Polynomial Regression");
    choose(pane, "dependentVariablePopup", "Weight");
    select(pane, "variablesBrowserRegression", {"Height", "Age"});
    const std::string before = outputOf(pane);
    alerts().clear();
    alerts().scriptAnswer(1);  // "Cancel" to going on with Height alone
    child<QPushButton>(pane, "regressionModelRunButton")->click();
    ASSERT_FALSE(alerts().empty());
    for (const auto& alert : alerts().alerts())
        EXPECT_EQ(alert.title.find("Has Failed"), std::string::npos) << alert.title;
    EXPECT_EQ(app.window.msgTxtFieldObj()->text().toStdString(),
              fmt::sprintf(msg::kRunCancelled, "Polynomial Regression"));
    EXPECT_EQ(outputOf(pane), before);
}

using Screenshot = norvatek::testing::ShellTest;

TEST_F(Screenshot, RegressionReportTransformationPanelAndVolumeChart) {
    NORVATEK_SKIP_WITHOUT_SCREENSHOTS();
    AnalysisWorkbench app;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
    app.importSample(alerts());

    // The transformation panel with the standard score chosen.
    auto* transformations = app.pane->findChild<TransformationPanelView*>();
    ASSERT_NE(transformations, nullptr);
    child<QCheckBox>(transformations, "transformButton")->setChecked(true);
    choose(transformations, "transformationPopuButton", "Standard Score");
    app.window.tabView()->setCurrentWidget(app.window.modulePage(QStringLiteral("statistical_inference")));
    app.pane->variablesTable()->selectRow(4);
    QTest::qWait(200);
    saveScreenshot(*transformations, "norvatek-transformation-panel.png");

    app.window.tabView()->setCurrentWidget(app.window.modulePage(QStringLiteral("regression_econometrics")));
    auto* tabs = app.window.findChild<QTabWidget*>(QStringLiteral("regressionEconometricsTabs"));
    ASSERT_NE(tabs, nullptr);
    QWidget* pane = app.regression;
    tabs->setCurrentWidget(pane);
    choose(pane, "modelSelectionPopup", "Linear Regression");
    choose(pane, "dependentVariablePopup", "Weight");
    select(pane, "variablesBrowserRegression", {"Height", "Age"});
    check(pane, "interceptButton", true);
    pickRow(pane, "validationMatrix", 3);
    alerts().scriptAnswer(0);
    alerts().scriptAnswer(1);
    child<QPushButton>(pane, "regressionModelRunButton")->click();
    QTest::qWait(200);
    saveScreenshot(app.window, "norvatek-regression-window.png");
    EXPECT_EQ(app.regression->controller().fail(), "NO");

    VolumeChartData::resetQuotes();
    VolumeBarChartView chart;
    chart.resize(900, 560);
    chart.timerFired();
    VolumeChartData::refreshDisplay({{"3-Jan-12", {"o", "h", "l", "c", "120"}},
                                     {"1-Jan-12", {"o", "h", "l", "c", "90"}},
                                     {"2-Jan-12", {"o", "h", "l", "c", "210"}},
                                     {"4-Jan-12", {"o", "h", "l", "c", "160"}}});
    chart.updateCharts();
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    QTest::qWait(200);
    saveScreenshot(chart, "norvatek-volume-chart.png");
    VolumeChartData::resetQuotes();
}

TEST(TextObjectTest, TheRectangleTakesTheTextsSizeAndKeepsItsOrigin) {
    TextObject object(QRectF(10, 20, 5, 5));
    EXPECT_EQ(object.getText(), QStringLiteral("Descriptive Statistics and Tests"));
    object.setText(QStringLiteral("Two lines\nof text, the second longer"));
    const QRectF rect = object.getTextRect();
    EXPECT_EQ(rect.topLeft(), QPointF(10, 20));
    EXPECT_GT(rect.width(), 5.0);
    EXPECT_GT(rect.height(), 5.0);
    EXPECT_TRUE(object.pointInObject(QPointF(11, 21)));
    EXPECT_FALSE(object.pointInObject(QPointF(rect.right() + 1, 21)));
}

// A generalized linear model of R's swiss on a small laptop screen (1366 x 768), or on a large one at
// scale 1.5 (1280 x 720 points): every line of the report, its names, z values and p-values included, is
// in view without scrolling sideways (significance stars after the last figure may need a scroll), and
// the model's controls stay whole. The names, z and p ran past the output's right edge.
TEST_F(RegressionAnalysisWindowTest, AGeneralizedLinearModelsReportIsSeenWholeOnASmallLaptopScreen) {
    AnalysisWorkbench app;
    app.window.resize(norvatek::testing::smallScreenSize());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
    app.importCsv(alerts(), std::string(NORVATEK_FIXTURES_DIR) + "/app/swiss.csv", "");
    app.window.tabView()->setCurrentWidget(app.window.modulePage(QStringLiteral("regression_econometrics")));
    auto* tabs = app.window.findChild<QTabWidget*>(QStringLiteral("regressionEconometricsTabs"));
    ASSERT_NE(tabs, nullptr);
    QWidget* pane = app.regression;
    tabs->setCurrentWidget(pane);
    choose(pane, "modelSelectionPopup", "Generalized Linear Model With Spline");
    choose(pane, "familyPop", "poisson");
    choose(pane, "linkPop", "logarithmic");
    choose(pane, "splineBox", "Linear");
    choose(pane, "dependentVariablePopup", "Fertility");
    select(pane, "variablesBrowserRegression",
           {"Agriculture", "Examination", "Education", "Catholic", "Infant.Mortality"});
    check(pane, "interceptButton", true);
    alerts().scriptAnswer(0);  // the format notice: Continue
    child<QPushButton>(pane, "regressionModelRunButton")->click();
    ASSERT_EQ(app.regression->controller().fail(), "NO") << outputOf(pane);
    QTest::qWait(20);
    auto* view = child<QPlainTextEdit>(pane, "testResultsView");
    EXPECT_THAT(norvatek::testing::linesPastEdge(*view), ::testing::IsEmpty());
    EXPECT_GE(QFontInfo(view->font()).pointSizeF(), QFontInfo(pane->font()).pointSizeF());
    EXPECT_THAT(norvatek::testing::cutFields(*pane), ::testing::IsEmpty());
    EXPECT_THAT(norvatek::testing::cutButtons(*pane), ::testing::IsEmpty());
    EXPECT_THAT(norvatek::testing::cutChoices(*pane), ::testing::IsEmpty());
    EXPECT_THAT(norvatek::testing::controlsCutSideways(*pane), ::testing::IsEmpty());
    saveScreenshot(app.window,
                   norvatek::testing::sizedName("norvatek-glm-report", app.window.size()).c_str());
}
