// The econometrics window: enabling by dataset format and model, the run's refusals (each with its alert,
// the lists kept), a run that fails in the engine, and what a run takes from the controls.

#include "ModelWindowsFixture.h"

#include "mixed/Lme.h"
#include "modelwindows/Messages.h"
#include "modelwindows/RegEconTimeSeriesViewController.h"
#include "platform/StatusLine.h"

#include <functional>
#include <limits>
#include <sstream>

using namespace norvatek;
namespace msg = modelwindowsmsg;
using Role = ModelWindowFamily::ListRole;
using Names = std::vector<std::string>;

namespace {

class EconometricsWindowTest : public norvatek::testing::ModelWindowsFixture {
protected:
    // A window on `data`, model and dependent chosen, regressors listed, set-up confirmed.
    void setUpRun(RegEconTimeSeriesViewController& window, const std::string& model, const std::string& dependent,
                  const Names& regressors) {
        ControlBoard& c = window.controls();
        c["dizoModelName"].selectTitle(model);
        window.setupDIZOEffectsModelAction();
        c["dependentVariable"].selectTitle(dependent);
        window.selectDependent();
        c["allVariablesBrowser"].selection = regressors;
        window.regressorVariables();
        window.okOptions();
        alerts().clear();
    }
};

}  // namespace

TEST_F(EconometricsWindowTest, CsvDataDisablesTheWindowNativeDataEnablesIt) {
    RegEconTimeSeriesViewController window;
    makeCurrentCsv("x,y\n1,2\n2,3\n");
    for (const auto& [name, control] : window.controls().controls()) EXPECT_FALSE(control.enabled) << name;
    makeCurrent(testData());
    const ControlBoard& c = window.controls();
    EXPECT_TRUE(c.at("okButton").enabled);
    EXPECT_FALSE(c.at("runButton").enabled);
    EXPECT_EQ(c.at("dizoModelName").items.front(), "ANOVA");  // plain string order
    EXPECT_EQ(c.at("dependentVariable").items.back(), "Intercept");
    EXPECT_EQ(c.at("upperVariable").selectedTitle(), "Observation");
}

TEST_F(EconometricsWindowTest, EachModelEnablesItsControls) {
    RegEconTimeSeriesViewController window;
    makeCurrent(testData());
    ControlBoard& c = window.controls();
    struct Case {
        const char* model;
        Names enabled, disabled;
    };
    const Case cases[] = {
        {"Count Model", {"dependentVariable", "countDistributionCombo", "estimationMatrix"},
         {"weightBrowser", "desiredQuantileCombo"}},
        {"Interval Regression", {"upperVariable", "lowerVariable", "estimationMatrix"}, {"dependentVariable"}},
        {"Tobit Regression", {"upperValueField", "lowerValueField", "estimationMatrix"}, {"boundValuesSelectButton"}},
        // An analysis of variance has no coefficients to give intervals for.
        {"ANOVA", {"groupingEffectsBrowser"}, {"weightBrowser", "upperValueField", "estimationMatrix"}},
        {"Weighted Least Squares", {"weightBrowser", "estimationMatrix"}, {"groupingEffectsBrowser"}},
        {"Quantile Regression", {"desiredQuantileCombo", "dependentVariable", "estimationMatrix"}, {"weightBrowser"}},
    };
    for (const auto& test : cases) {
        c["dizoModelName"].selectTitle(test.model);
        window.setupDIZOEffectsModelAction();
        for (const auto& name : test.enabled) EXPECT_TRUE(c.at(name).enabled) << test.model << " " << name;
        for (const auto& name : test.disabled) EXPECT_FALSE(c.at(name).enabled) << test.model << " " << name;
    }
    c["dizoModelName"].selectTitle("Count Model");
    window.setupDIZOEffectsModelAction();
    EXPECT_EQ(c.at("countDistributionCombo").items, (Names{"Poisson", "Negative Binomial 1", "Negative Binomial 2"}));
    c["dizoModelName"].selectTitle("Tobit Regression");
    window.setupDIZOEffectsModelAction();
    EXPECT_TRUE(c.at("boundValuesSelectButton").on);
    // Intervals chosen for one model are not asked of an analysis of variance chosen next.
    c["estimationMatrix"].selectIndex(1);
    c["dizoModelName"].selectTitle("ANOVA");
    window.setupDIZOEffectsModelAction();
    EXPECT_EQ(c.at("estimationMatrix").selected.value_or(-1), 0);
}

TEST_F(EconometricsWindowTest, RefusalsShowTheirAlertAndKeepTheLists) {
    struct Case {
        const char* what;
        const char* model;
        std::function<void(ControlBoard&)> arrange;
        int answer;  // to the refusal alert
        const char* title;
        const char* text;
        const char* fail;
    };
    const Case cases[] = {
        {"empty response", "Ordinary Least Squares", [](ControlBoard& c) { c["dependentVariable"].selected.reset(); },
         0, msg::kEconometricsNotRun, msg::kCheckResponse, "YES"},
        {"interval without bounds", "Interval Regression", [](ControlBoard& c) { c["upperVariable"].selected.reset(); },
         0, msg::kEconometricsRegressionNotRun, msg::kCheckBounds, "YES"},
        {"tobit without bounds, Cancel", "Tobit Regression",
         [](ControlBoard& c) { c["boundValuesSelectButton"].on = false; }, 0, msg::kEconometricsRegressionNotRun,
         msg::kTobitDefaults, "YES"},
        {"weights missing, Cancel", "Weighted Least Squares", [](ControlBoard&) {}, 0,
         msg::kSettingNotSuccessfulWeights, msg::kWeightsNotSetUp, "YES"},
        {"ANOVA with two treatments, Ok", "ANOVA", [](ControlBoard&) {}, 1, msg::kAnovaNotRun, msg::kAnovaSelection,
         "MIXED"},
    };
    for (const auto& test : cases) {
        RegEconTimeSeriesViewController window;
        makeCurrent(testData());
        setUpRun(window, test.model, "Weight", {"Height", "Age"});
        test.arrange(window.controls());
        alerts().scriptAnswer(test.answer);
        window.regressionEconometricsModels();
        EXPECT_TRUE(alerts().contains(test.title, test.text)) << test.what;
        EXPECT_EQ(window.fail(), test.fail) << test.what;
        EXPECT_EQ(window.list(Role::First), (Names{"Height", "Age"})) << test.what;
        EXPECT_FALSE(window.controls().at("saveModelFileButton").enabled) << test.what;
    }

    // A run needs a confirmed set-up, every time.
    RegEconTimeSeriesViewController window;
    makeCurrent(testData());
    alerts().clear();
    alerts().scriptAnswer(1);
    window.regressionEconometricsModels();
    EXPECT_TRUE(alerts().contains(msg::kEconometricsNotSetUp, msg::kEconometricsNotSetUpInfo));
    EXPECT_EQ(window.fail(), "MIXED");
}

TEST_F(EconometricsWindowTest, TheDependentChosenAsRegressorTooIsRefused) {
    RegEconTimeSeriesViewController window;
    makeCurrent(testData());
    setUpRun(window, "Ordinary Least Squares", "Weight", {"Height"});
    window.list(Role::First).push_back("Weight");
    window.regressionEconometricsModels();
    EXPECT_TRUE(alerts().contains(msg::kModelSpecification, fmt::sprintf(msg::kDependentAlsoEffect, "Weight")));
    EXPECT_EQ(window.fail(), "YES");
    EXPECT_TRUE(window.outputView().empty());
}

// mtcars as a data-frame library writes it with every field quoted ("21.0"): read as numbers, so that least
// squares gives lm(mpg ~ wt + hp, mtcars)'s coefficients (37.22727, -3.877831, -0.03177295); read as labels
// (forced nominal), the dependent is refused by name, where the fit took the labels' positions (13.5566).
TEST_F(EconometricsWindowTest, QuotedNumbersFitAsNumbersAndADependentOfLabelsIsRefusedByName) {
    std::istringstream lines(readFile(std::string(NORVATEK_FIXTURES_DIR) + "/classifiers/mtcars.csv"));
    std::string quoted, line;
    for (bool header = true; std::getline(lines, line); header = false) {
        std::istringstream fields(line);
        std::string field, out;
        while (std::getline(fields, field, ',')) {
            if (!header && field.find('.') == std::string::npos) field += ".0";
            if (field.front() != '"') field = "\"" + field + "\"";
            out += (out.empty() ? "" : ",") + field;
        }
        quoted += out + "\n";
    }
    ASSERT_TRUE(
        quoted.starts_with("\"mpg\",\"cyl\",\"disp\",\"hp\",\"drat\",\"wt\",\"qsec\",\"vs\",\"am\",\"gear\","
                           "\"carb\"\n\"21.0\",\"6.0\",\"160.0\""))
        << quoted.substr(0, 100);
    {
        RegEconTimeSeriesViewController window(servicesFor());
        makeCurrent(readCsv("mtcars-quoted", quoted));
        EXPECT_TRUE(alerts().empty());
        setUpRun(window, "Ordinary Least Squares", "mpg", {"Intercept", "wt", "hp"});
        window.regressionEconometricsModels();
        EXPECT_EQ(window.fail(), "NO");
        for (const char* coefficient : {"37.2273", "-3.87783", "-0.0317729"})
            EXPECT_NE(window.outputView().find(coefficient), std::string::npos)
                << coefficient << window.outputView();
    }
    RegEconTimeSeriesViewController window(servicesFor());
    makeCurrent(readCsv("mtcars-labels", quoted, "1"));
    setUpRun(window, "Ordinary Least Squares", "mpg", {"Intercept", "wt", "hp"});
    window.regressionEconometricsModels();
    EXPECT_EQ(window.fail(), "YES");
    EXPECT_TRUE(alerts().contains(msg::kModelSpecification, fmt::sprintf(msg::kDependentHoldsLabels, "mpg")));
    EXPECT_TRUE(window.outputView().empty());
}

// mtcars with vs written "V" or "S" and am "manual" or "automatic", read as nominal columns of two labels
// (in the order the rows give them: "V" and "manual" first). A yes/no regressor is one 0/1 indicator, its
// second label 1, and the report names it with that label; a yes/no response of a binary choice is 0/1 in
// the same order. Before, the window refused either by name ("holds labels, not numbers"), though a column
// of three labels became indicators. R: d <- mtcars; d$auto <- as.numeric(d$am == 0);
// lm(mpg ~ wt + qsec + auto, d): 12.55362, -3.916504, 1.225886, -2.935837;
// glm(vs ~ mpg + auto, binomial, d, control = glm.control(epsilon = 1e-14)): -15.71239, 0.6809205,
// 3.007274 (standard errors 5.724083, 0.2523813, 1.599496).
TEST_F(EconometricsWindowTest, AYesNoColumnIsAZeroOneVariableNamedByTheLabelCountedAsOne) {
    std::istringstream lines(readFile(std::string(NORVATEK_FIXTURES_DIR) + "/classifiers/mtcars.csv"));
    std::string text, line;
    for (bool header = true; std::getline(lines, line); header = false) {
        std::vector<std::string> fields;
        std::istringstream row(line);
        for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
        if (!header) {
            fields[7] = fields[7] == "0" ? "V" : "S";
            fields[8] = fields[8] == "1" ? "manual" : "automatic";
        }
        for (std::size_t i = 0; i < fields.size(); ++i) text += (i ? "," : "") + fields[i];
        text += "\n";
    }
    const struct {
        const char* model;
        const char* dependent;
        Names regressors;
        std::vector<const char*> figures;
    } runs[] = {
        {"Ordinary Least Squares", "mpg", {"Intercept", "wt", "qsec", "am"},
         {"am=automatic", "12.5536", "-3.91650", "1.22589", "-2.93584"}},
        {"Logit Regression", "vs", {"Intercept", "mpg", "am"},
         {"Dependent variable: vs=S", "am=automatic", "-15.7124", "0.680921", "3.00727", "5.72408", "0.252381",
          "1.59950"}},
    };
    for (const auto& run : runs) {
        RegEconTimeSeriesViewController window(servicesFor());
        makeCurrent(readCsv("mtcars-yesno", text, "8,9"));
        setUpRun(window, run.model, run.dependent, run.regressors);
        window.regressionEconometricsModels();
        EXPECT_EQ(window.fail(), "NO") << run.model << window.outputView();
        EXPECT_TRUE(alerts().empty()) << run.model;
        for (const char* figure : run.figures)
            EXPECT_NE(window.outputView().find(figure), std::string::npos) << run.model << " " << figure << "\n"
                                                                           << window.outputView();
    }
    // A response of labels is still refused where the fit takes numbers.
    RegEconTimeSeriesViewController window(servicesFor());
    makeCurrent(readCsv("mtcars-yesno", text, "8,9"));
    setUpRun(window, "Ordinary Least Squares", "vs", {"Intercept", "mpg"});
    window.regressionEconometricsModels();
    EXPECT_EQ(window.fail(), "YES");
    EXPECT_TRUE(alerts().contains(msg::kModelSpecification, fmt::sprintf(msg::kDependentHoldsLabels, "vs")));
}

TEST_F(EconometricsWindowTest, AnEngineFailureIsAFailureWithItsReport) {
    RegEconTimeSeriesViewController window(servicesFor());
    makeCurrent(readCsv("short", "x,z,y\n1,3,5\n2,1,6\n"));
    setUpRun(window, "Ordinary Least Squares", "y", {"Intercept", "x", "z"});
    window.regressionEconometricsModels();
    EXPECT_EQ(window.fail(), "YES");
    EXPECT_FALSE(window.controls().at("saveModelFileButton").enabled);
    EXPECT_NE(window.outputView().find("Insufficient degrees of freedom"), std::string::npos);  // error lines kept
    EXPECT_TRUE(alerts().contains(fmt::sprintf(msg::kRunFailed, "Ordinary Least Squares"), msg::kCheckDataSet));
    EXPECT_EQ(platform::currentStatusMessage(), fmt::sprintf(msg::kFinishedWithError, "Ordinary Least Squares"));
}

TEST_F(EconometricsWindowTest, ARunTakesItsSpecificationFromTheControlsAlone) {
    RegEconTimeSeriesViewController window(servicesFor());
    makeCurrent(testData());
    ControlBoard& c = window.controls();

    // A weighted run with a weight variable, then an ordinary one: nothing of the first carries over.
    setUpRun(window, "Weighted Least Squares", "Weight", {"Intercept", "Height"});
    c["allVariablesBrowser"].selection = {"Income"};
    window.weightVariables();
    window.okOptions();
    window.regressionEconometricsModels();
    const LmeModelStructure* weighted = window.lmeModel()->lmeModelStructure().get();
    EXPECT_EQ(weighted->weights, "Income");
    c["dizoModelName"].selectTitle("Ordinary Least Squares");
    window.setupDIZOEffectsModelAction();
    window.list(Role::Second).clear();
    c["allVariablesBrowser"].selection = {"Age"};  // still selected at the run: joins no list
    window.okOptions();
    window.regressionEconometricsModels();
    const LmeModelStructure& ordinary = *window.lmeModel()->lmeModelStructure();
    EXPECT_FALSE(ordinary.weightEffects);
    EXPECT_EQ(*ordinary.regressorEffects, (Names{"Intercept", "Height"}));
    EXPECT_EQ(window.list(Role::First), (Names{"Intercept", "Height"}));
    EXPECT_EQ(window.fail(), "NO");
    EXPECT_TRUE(c.at("saveModelFileButton").enabled);

    // Blank bound fields take the defaults, as fields holding one blank do.
    c["dizoModelName"].selectTitle("Tobit Regression");
    window.setupDIZOEffectsModelAction();
    c["upperValueField"].text = "";
    c["lowerValueField"].text = " ";
    window.okOptions();
    window.regressionEconometricsModels();
    const LmeModelStructure& tobit = *window.lmeModel()->lmeModelStructure();
    EXPECT_EQ(tobit.upperValue, std::numeric_limits<double>::max());
    EXPECT_EQ(tobit.lowerValue, std::numeric_limits<double>::min());

    // Regressors then grouping factors, each once, in the order chosen.
    c["dizoModelName"].selectTitle("ANOVA");
    window.setupDIZOEffectsModelAction();
    window.list(Role::First) = {"Group"};
    window.list(Role::Group) = {"Sex", "Group"};
    window.okOptions();
    alerts().scriptAnswer(0);
    window.regressionEconometricsModels();  // refused: two blocks
    ASSERT_NE(window.instanceModelDataset(), nullptr);
    Names columns;
    for (const auto& attribute : window.instanceModelDataset()->enumerateAttributes()) columns.push_back(attribute->name());
    EXPECT_EQ(columns, (Names{"Group", "Group_SUB_ID", "Sex", "Sex_SUB_ID", "Weight"}));
}

TEST_F(EconometricsWindowTest, AMistypedFormulaLeavesTheWindowAsItWas) {
    RegEconTimeSeriesViewController window(servicesFor());
    makeCurrent(testData());
    setUpRun(window, "Ordinary Least Squares", "Weight", {"Intercept", "Height"});
    window.regressionEconometricsModels();
    ASSERT_EQ(window.fail(), "NO");
    const std::string report = window.outputView();

    ControlBoard& c = window.controls();
    c["interactionSelectButton"].on = true;
    c["regressorEffectsModelField"].text = "Heigth + Intercept";
    window.okOptions();
    window.regressionEconometricsModels();
    EXPECT_EQ(window.fail(), "YES");
    EXPECT_EQ(window.outputView(), report);
    EXPECT_EQ(window.instanceDataset(), DynamicStatisticsController::getZoridInstances());

    // The formula mended, and then the lists again: both runs go through without reloading the data.
    for (const bool formula : {true, false}) {
        c["interactionSelectButton"].on = formula;
        c["regressorEffectsModelField"].text = "Height + Intercept";
        alerts().clear();
        window.okOptions();
        window.regressionEconometricsModels();
        EXPECT_EQ(window.fail(), "NO") << formula;
        EXPECT_FALSE(alerts().contains(msg::kModelSpecification, fmt::sprintf(msg::kNoDependentColumn, "Weight")));
    }
}

TEST_F(EconometricsWindowTest, AnEventLogDropsOnlyTheColumnTheOthersMakeUp) {
    // event_log.csv: start (a timestamp), end = start + dur, dur. The window omits dur alone and reports
    // the fit of start and end (event_log_reference.R: R-squared 0.761946); before, it omitted end and dur
    // and reported R-squared 0.012.
    RegEconTimeSeriesViewController window(servicesFor());
    makeCurrent(readCsv("event_log", readFile(std::string(NORVATEK_FIXTURES_DIR) + "/econometrics/event_log.csv")));
    setUpRun(window, "Ordinary Least Squares", "y", {"Intercept", "start", "end", "dur"});
    window.regressionEconometricsModels();
    EXPECT_EQ(window.fail(), "NO") << window.outputView();
    for (const char* line : {"Omitted due to exact collinearity: dur \n", "R-squared            0.761946"})
        EXPECT_NE(window.outputView().find(line), std::string::npos) << line << "\n" << window.outputView();
}
