// The regression window without a window: what a data load offers by format, the variable lists, the
// enabling per model, the run's roads and refusals, and the formula road keeping the window's rows.

#include "ModelWindowsFixture.h"

#include "matrix/Messages.h"
#include "matrix/ZoridStatRegression.h"
#include "modelwindows/DynamicRegressionAnalysisController.h"
#include "modelwindows/Messages.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <sstream>

using namespace norvatek;
namespace msg = modelwindowsmsg;
using Names = std::vector<std::string>;

namespace {

class RegressionWindowTest : public norvatek::testing::ModelWindowsFixture {};

}  // namespace

TEST_F(RegressionWindowTest, ADataLoadOffersTheModelsOfItsFormat) {
    DynamicRegressionAnalysisController window(servicesFor());
    const ControlBoard& c = window.controls();
    makeCurrentCsv("Observation,Height,Weight\n1,170,70\n2,180,80\n3,175,77\n");
    EXPECT_EQ(c.at("modelSelectionPopup").items,
              (Names{"Select a Model", "Least Absolute Deviation", "Legendre Polynomial", "Polynomial Regression",
                     "Quadratic Linear Least-Squares", "Simple Linear Least-Squares"}));
    for (const char* name : {"validationMatrix", "seedField", "runsCombobox", "weightPop", "censorPop", "splineBox"})
        EXPECT_FALSE(c.at(name).enabled) << name;

    makeCurrent(testData());
    EXPECT_EQ(c.at("modelSelectionPopup").selectedTitle(), "Select a Model");
    EXPECT_EQ(c.at("modelSelectionPopup").items.size(), 11u);
    EXPECT_EQ(c.at("modelSelectionPopup").items[1], "Generalized Linear Model With Spline");
    for (const char* name : {"validationMatrix", "seedField", "interactionButton"}) EXPECT_TRUE(c.at(name).enabled) << name;
    // The pop-ups offer no "Observation"; the role pop-ups end with their "none" entry, selected.
    EXPECT_EQ(c.at("dependentVariablePopup").items.front(), "Group");
    const std::pair<const char*, const char*> roles[] = {
        {"weightPop", msg::kDefaultWeight}, {"denominatorPop", msg::kNoDenominator}, {"censorPop", msg::kNoCensor}};
    for (const auto& [pop, none] : roles) {
        EXPECT_EQ(c.at(pop).items.back(), none);
        EXPECT_EQ(c.at(pop).selectedTitle(), none);
        EXPECT_EQ(std::count(c.at(pop).items.begin(), c.at(pop).items.end(), "Observation"), 0);
    }
}

TEST_F(RegressionWindowTest, TheBrowserOffersWhatNoRoleTook) {
    DynamicRegressionAnalysisController window(servicesFor());
    makeCurrentCsv("Observation,A,B,C,D\n1,1,2,3,4\n2,2,3,4,6\n");
    ControlBoard& c = window.controls();
    c["dependentVariablePopup"].selectTitle("B");
    window.selectDependent();
    EXPECT_EQ(c["variablesBrowserRegression"].items, (Names{"A", "C", "D"}));
    EXPECT_EQ(c["variablesBrowserRegression"].selection, (Names{"A", "C", "D"}));

    c["weightPop"].selectTitle("D");
    window.selectWeight();  // the weight stays
    EXPECT_EQ(c["weightPop"].selectedTitle(), "D");
    EXPECT_EQ(c["variablesBrowserRegression"].items, (Names{"A", "C"}));
    c["censorPop"].selectTitle("C");
    window.selectCensor();  // the weight goes back to its default
    EXPECT_EQ(c["weightPop"].selectedTitle(), msg::kDefaultWeight);
    EXPECT_EQ(c["variablesBrowserRegression"].items, (Names{"A", "D"}));

    // The last column: the cells selected disappear and the others are offered, all selected.
    c["variablesBrowserRegression"].selection = {"A"};
    c["selectVariableMatrix"].selectIndex(2);
    window.refreshTable();
    EXPECT_EQ(c["variablesBrowserRegression"].items, (Names{"B", "C", "D"}));
    EXPECT_EQ(window.getRegressionVariables(), (Names{"B", "C", "D"}));
    c["variablesBrowserRegression"].selection.clear();
    EXPECT_EQ(window.getRegressionVariables(), (Names{"B", "C", "D"}));
    EXPECT_TRUE(alerts().contains(msg::kNoVariablesSelected, msg::kAllVariablesUsed));
}

TEST_F(RegressionWindowTest, EachModelSetsItsMethodsAndValidation) {
    DynamicRegressionAnalysisController window(servicesFor());
    makeCurrent(testData());
    ControlBoard& c = window.controls();
    struct Case {
        const char* model;
        const char* method;       // the method entry selected
        std::size_t validation;   // the validation row selected afterwards
        bool censor, spline, sorting;
    };
    const Case cases[] = {
        {"Linear Regression", "M5", 1, false, false, false},
        {"Robust Regression", "M5", 3, false, false, false},
        {"Pace Regression", "Empirical Bayes", 3, false, false, false},
        {"Stochastic Gradient Descent", "Hinge Loss (SVM)", 3, false, false, false},
        {"Isotonic Regression", "M5", 1, false, false, true},
        {"Tobit Regression", "M5", 1, true, false, false},
        {"Generalized Linear Model With Spline", "M5", 1, true, true, false},
    };
    for (const auto& k : cases) {
        c["validationMatrix"].selectIndex(1);
        c["modelSelectionPopup"].selectTitle(k.model);
        window.chooseRegression();
        EXPECT_EQ(c["selectionMethodCombo"].selectedTitle(), k.method) << k.model;
        EXPECT_EQ(c["validationMatrix"].selected, k.validation) << k.model;
        EXPECT_EQ(c["censorPop"].enabled, k.censor) << k.model;
        EXPECT_EQ(c["splineBox"].enabled, k.spline) << k.model;
        EXPECT_EQ(c["sortingButton"].enabled, k.sorting) << k.model;
    }
    EXPECT_EQ(c["selectionMethodCombo"].items.size(), 3u);
    c["modelSelectionPopup"].selectTitle("Pace Regression");
    window.chooseRegression();
    EXPECT_EQ(c["selectionMethodCombo"].items.size(), 11u);

    c["modelSelectionPopup"].selectTitle("Select a Model");
    window.chooseRegression();
    EXPECT_TRUE(alerts().contains(msg::kPleaseSelectModel, msg::kModelSelection));
}

TEST_F(RegressionWindowTest, RefusedRunsSayWhyAndEndTheStatusLine) {
    DynamicRegressionAnalysisController window(servicesFor());
    makeCurrent(testData());
    ControlBoard& c = window.controls();
    const auto status = watchStatus();
    struct Case {
        const char* name;
        std::function<void()> setUp;
        const char* title;
        std::string text;
        std::string ending;  // the status line's last text
    };
    const std::string failed = fmt::sprintf(msg::kFinishedWithError, "Linear Regression");
    const Case cases[] = {
        {"one-character formula",
         [&] {
             c["interactionButton"].on = true;
             c["interactionField"].text = "A";
         },
         msg::kRegressionNotSuccessful, msg::kFormulaEmpty, failed},
        {"formula without a frame",
         [&] {
             c["interactionButton"].on = true;
             c["interactionField"].text = "Age + NoSuchColumn";
         },
         msg::kRegressionNotSuccessful, msg::kFormulaNoFrame, failed},
        // Cancel is no failure: the run ends before anything ran, with the line's text kept.
        {"the format notice cancelled",
         [&] { alerts().scriptAnswer(1); },
         "Running Regression Analysis with Model: Linear Regression.", msg::kZoridNotice,
         fmt::sprintf(msg::kStarting, "Linear Regression")},
    };
    for (const auto& k : cases) {
        c["interactionButton"].on = false;
        c["modelSelectionPopup"].selectTitle("Linear Regression");
        c["dependentVariablePopup"].selectTitle("Weight");
        window.selectDependent();
        alerts().clear();
        status->texts.clear();
        k.setUp();
        window.runRegression();
        EXPECT_EQ(window.fail(), "YES") << k.name;
        EXPECT_TRUE(alerts().contains(k.title, k.text)) << k.name;
        ASSERT_FALSE(status->texts.empty()) << k.name;
        // The start text does not stay busy: the run ends with its failure text, or keeps the start's idle.
        EXPECT_EQ(status->texts.back(), k.ending) << k.name;
        EXPECT_FALSE(platform::statusMessageBusy()) << k.name;
        EXPECT_EQ(window.outputView(), "") << k.name;
    }
}

// A dependent of numbers with R's "NA" among them, imported as labels, was fitted on the labels' numbers: the
// window refuses it, naming the column and the text, and reports nothing.
TEST_F(RegressionWindowTest, ADependentOfNumbersReadAsLabelsIsRefusedNamingTheText) {
    DynamicRegressionAnalysisController window(servicesFor());
    makeCurrent(readCsv("ozone", "Ozone,Wind,Temp\n41,7.4,67\nNA,8,72\n12,12.6,74\n18,11.5,62\n28,14.9,66\n"));
    ControlBoard& c = window.controls();
    for (const char* model : {"Linear Regression", "General Linear Model"}) {
        SCOPED_TRACE(model);
        c["modelSelectionPopup"].selectTitle(model);
        c["dependentVariablePopup"].selectTitle("Ozone");
        window.selectDependent();
        c["variablesBrowserRegression"].selection = {"Wind"};
        alerts().clear();
        window.runRegression();
        EXPECT_EQ(window.fail(), "YES");
        EXPECT_TRUE(alerts().contains(msg::kModelSpecification,
                                      fmt::sprintf(msg::kDependentTextAmongNumbers, "Ozone", "NA", "NA")));
        EXPECT_EQ(window.outputView(), "");
    }
}

// A least-squares fit on the workspace's own rows read a cell that is no number (R's "NA" for a missing
// value, a stray text) as 0 and fitted it: the fit is refused, naming the variable, the row and the text.
TEST_F(RegressionWindowTest, ALeastSquaresFitRefusesACellThatIsNoNumber) {
    const struct {
        const char* rows;
        std::string said;
    } cases[] = {
        {"Observation,Ozone,Wind\n1,41,7.4\n2,NA,8\n3,12,12.6\n4,18,11.5\n",
         platform::stringWithFormat(matrixmsg::kCellNotANumber, "Ozone", "NA", 2L, "NA")},
        {"Observation,Ozone,Wind\n1,41,7.4\n2,36,8\n3,12,12.6\n4,18,x9\n",
         platform::stringWithFormat(matrixmsg::kCellNotANumber, "Wind", "x9", 4L, "x9")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.rows);
        DynamicRegressionAnalysisController window(servicesFor());
        makeCurrentCsv(k.rows);
        ControlBoard& c = window.controls();
        c["modelSelectionPopup"].selectTitle("Simple Linear Least-Squares");
        c["dependentVariablePopup"].selectTitle("Ozone");
        window.selectDependent();
        c["variablesBrowserRegression"].selection = {"Wind"};
        alerts().clear();
        window.runRegression();
        EXPECT_EQ(window.fail(), "YES");
        EXPECT_TRUE(alerts().contains(matrixmsg::kModelFailed, k.said));
    }
}

TEST_F(RegressionWindowTest, CsvDataRunsTheLeastSquaresFit) {
    DynamicRegressionAnalysisController window(servicesFor());
    // The sample dataset read by the workspace's own reader.
    makeCurrentCsv(readFile(std::string(NORVATEK_SHARED_DATA_DIR) + "/TestData.csv"));
    ControlBoard& c = window.controls();
    c["modelSelectionPopup"].selectTitle("Simple Linear Least-Squares");
    c["dependentVariablePopup"].selectTitle("Weight");
    window.selectDependent();
    c["variablesBrowserRegression"].selection = {"Height"};
    EXPECT_FALSE(c["saveModelFileButton"].enabled);
    EXPECT_TRUE(c["interceptButton"].on);  // a fit with a constant unless the user unticks it
    window.runRegression();
    ASSERT_EQ(window.fail(), "NO");
    EXPECT_TRUE(alerts().contains("Regression Analysis with: Simple Linear Least-Squares completed!",
                                  msg::kMayCheckOutput));
    EXPECT_TRUE(c["saveModelFileButton"].enabled);  // the report can be saved

    // The same fit alone, under the dated header.
    std::string alone, flag = "NO";
    ZoridStatRegression::shared().regressionAnalysis(DynamicStatisticsController::getModelData()->rowDictionaries(),
                                                     "Weight", {"Height"}, "Simple Linear Least-Squares",
                                                     std::nullopt, 1, alone, flag);
    EXPECT_EQ(window.outputView(), "\nOutput Results.\nDate: Dec 10, 2026\n" + alone);
}

TEST_F(RegressionWindowTest, ARunWithoutAModelIsRefusedOnEitherFormat) {
    const std::string csv = readFile(std::string(NORVATEK_SHARED_DATA_DIR) + "/TestData.csv");
    for (const bool native : {false, true}) {
        SCOPED_TRACE(native ? "native" : "CSV");
        DynamicRegressionAnalysisController window(servicesFor());
        if (native)
            makeCurrent(testData());
        else
            makeCurrentCsv(csv);
        ControlBoard& c = window.controls();
        ASSERT_EQ(c["modelSelectionPopup"].selectedTitle(), msg::kSelectAModel);
        c["dependentVariablePopup"].selectTitle("Weight");
        window.selectDependent();
        c["variablesBrowserRegression"].selection = {"Height"};
        const auto status = watchStatus();
        alerts().clear();
        window.runRegression();
        EXPECT_EQ(window.fail(), "YES");
        EXPECT_TRUE(alerts().contains(msg::kNoModelSelected, msg::kSelectModelFirst));
        EXPECT_FALSE(alerts().contains(fmt::sprintf(msg::kRegressionCompleted, msg::kSelectAModel)));
        EXPECT_EQ(window.outputView(), "");
        ASSERT_FALSE(status->texts.empty());
        EXPECT_EQ(status->texts.back(), fmt::sprintf(msg::kFinishedWithError, msg::kSelectAModel));
    }
}

TEST_F(RegressionWindowTest, AFormulaRunKeepsTheWindowsRowsAndVariables) {
    DynamicRegressionAnalysisController window(servicesFor());
    makeCurrent(testData());
    ControlBoard& c = window.controls();
    const auto rows = window.modelData();
    c["modelSelectionPopup"].selectTitle("Linear Regression");
    c["dependentVariablePopup"].selectTitle("Weight");
    window.selectDependent();
    const Names keys = window.list(ModelWindowFamily::ListRole::All);
    c["interactionButton"].on = true;
    c["interactionField"].text = "intercept + Height + Age";
    c["validationMatrix"].selectIndex(3);
    alerts().scriptAnswer(0);      // the format notice: Continue
    alerts().scriptAnswer(1);      // the confirmation: Ok
    window.runRegression();
    EXPECT_EQ(window.fail(), "NO");
    EXPECT_TRUE(c["interceptButton"].on);  // "intercept" in any case switches the box on
    // The model dataset has the formula's variables; the window's rows and browser are untouched.
    ASSERT_NE(window.instanceModelDataset(), nullptr);
    EXPECT_EQ(window.instanceModelDataset()->numAttributes(), 3);
    EXPECT_EQ(window.list(ModelWindowFamily::ListRole::All), keys);
    EXPECT_EQ(window.modelData(), rows);
    EXPECT_EQ(window.instanceDataset(), DynamicStatisticsController::getZoridInstances());
}

TEST_F(RegressionWindowTest, ARecordEditAnswersTheValueThatUndoesIt) {
    DynamicRegressionAnalysisController window(servicesFor());
    makeCurrentCsv("Observation,A\n1,5\n2,6\n");
    EXPECT_EQ(window.changeValue(1, "A", "60"), "6");
    EXPECT_EQ(window.modelData()->value(1, 1), "60");
    EXPECT_EQ(window.changeValue(1, "A", "6"), "60");
    EXPECT_EQ(window.changeValue(2, "A", "1"), std::nullopt);
    EXPECT_EQ(window.changeValue(0, "zz", "1"), std::nullopt);
    // The workspace's own rows are not the window's.
    EXPECT_EQ(DynamicStatisticsController::getModelData()->value(1, 1), "6");
}

// Records inserted and deleted in the window's rows are the rows its least-squares fit reads.
TEST_F(RegressionWindowTest, RecordsInsertedAndDeletedAreTheRowsTheFitReads) {
    DynamicRegressionAnalysisController window(servicesFor());
    makeCurrentCsv("Observation,X,Y\n1,1,2.1\n2,2,3.9\n3,3,50\n4,4,8.2\n5,5,9.8\n");
    const RowTable loaded = *window.modelData();
    ControlBoard& c = window.controls();
    c["modelSelectionPopup"].selectTitle("Simple Linear Least-Squares");
    c["dependentVariablePopup"].selectTitle("Y");
    window.selectDependent();
    c["variablesBrowserRegression"].selection = {"X"};
    c["interceptButton"].on = true;
    const auto fitOf = [](const std::string& csv) {
        RowTable rows({"Observation", "X", "Y"});
        std::istringstream lines(csv);
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> cells;
            std::istringstream fields(line);
            for (std::string field; std::getline(fields, field, ',');) cells.push_back(field);
            rows.appendRow(std::move(cells));
        }
        std::string report, flag = "NO";
        ZoridStatRegression::shared().regressionAnalysis(rows.rowDictionaries(), "Y", {"X"},
                                                         "Simple Linear Least-Squares", std::nullopt, 1, report, flag);
        return "\nOutput Results.\nDate: Dec 10, 2026\n" + report;
    };

    // The outlier deleted: the fit is the one of the four other rows.
    const auto removed = window.removeObjectFromStockDataAtIndex(2);
    ASSERT_TRUE(removed);
    EXPECT_EQ(*removed, (Names{"3", "3", "50"}));
    window.runRegression();
    ASSERT_EQ(window.fail(), "NO");
    EXPECT_EQ(window.outputView(), fitOf("1,1,2.1\n2,2,3.9\n4,4,8.2\n5,5,9.8"));

    // A record inserted in its place (a short record is padded), then the deleted one put back.
    ASSERT_TRUE(window.insertObjectInStockDataAtIndex({"3", "3", "6"}, 2));
    window.runRegression();
    EXPECT_EQ(window.outputView(), fitOf("1,1,2.1\n2,2,3.9\n3,3,6\n4,4,8.2\n5,5,9.8"));
    window.removeObjectFromStockDataAtIndex(2);
    ASSERT_TRUE(window.insertObjectInStockDataAtIndex(*removed, 2));
    EXPECT_EQ(*window.modelData(), loaded);

    // Indices past the rows change nothing; the workspace's own rows are not the window's.
    EXPECT_FALSE(window.insertObjectInStockDataAtIndex({"9", "9", "9"}, 6));
    EXPECT_EQ(window.removeObjectFromStockDataAtIndex(5), std::nullopt);
    ASSERT_TRUE(window.removeObjectFromStockDataAtIndex(0));
    EXPECT_EQ(DynamicStatisticsController::getModelData()->rowCount(), 5u);
}

TEST_F(RegressionWindowTest, AGeneralizedLinearFitOutOfIterationsSaysSoOnTheStatusLine) {
    DynamicRegressionAnalysisController window(servicesFor());
    makeCurrent(testData());
    ControlBoard& c = window.controls();
    c["modelSelectionPopup"].selectTitle("Generalized Linear Model With Spline");
    window.chooseRegression();
    c["dependentVariablePopup"].selectTitle("Status");
    window.selectDependent();
    c["variablesBrowserRegression"].selection = {"Age"};
    c["familyPop"].setItems({"binomial"});
    c["familyPop"].selectTitle("binomial");
    c["linkPop"].setItems({"logit"});
    c["linkPop"].selectTitle("logit");
    c["interceptButton"].on = true;
    for (const char* limit : {"1", "50"}) {
        c["maxIterationCombo"].text = limit;
        const auto status = watchStatus();
        alerts().scriptAnswer(0);  // the format notice: Continue
        window.runRegression();
        EXPECT_EQ(window.fail(), "NO") << limit;
        ASSERT_FALSE(status->texts.empty()) << limit;
        const bool cut = std::string(limit) == "1";
        EXPECT_EQ(status->texts.back() == "The fit did not converge within its iterations.", cut) << status->texts.back();
        EXPECT_EQ(window.outputView().find("NOT CONVERGED") != std::string::npos, cut) << limit;
    }
}
