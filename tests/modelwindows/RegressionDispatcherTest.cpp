// The regression window's model road: the option strings each model and validation choice hands on, each
// refusal with its alert and nothing run, and the direct ridge and isotonic fits against their peers.

#include "LocaleFree.h"
#include "ModelWindowsFixture.h"

#include "modelwindows/DynamicRegressionAnalysisController.h"
#include "classifiers/functions/SGD.h"
#include "filters/ReplaceMissingValues.h"
#include "modelwindows/Messages.h"
#include "platform/Random.h"

#include <regex>

using namespace norvatek;
namespace msg = modelwindowsmsg;
using Names = std::vector<std::string>;

namespace {

class RegressionDispatcherTest : public norvatek::testing::ModelWindowsFixture {
protected:
    // A window on the sample dataset with the model and dependent chosen.
    // The window takes the current dataset as a data change tells it.
    void choose(DynamicRegressionAnalysisController& window, const std::string& model, const std::string& dependent) {
        window.newDataLoaded();
        ControlBoard& c = window.controls();
        c["modelSelectionPopup"].selectTitle(model);
        window.chooseRegression();
        c["dependentVariablePopup"].selectTitle(dependent);
        window.selectDependent();
    }
    // A small weighted dataset: x1, x2 and y with the weights 1, 2, 1, 0.5, 1.5, 1.
    static std::shared_ptr<InstancesDataset> weighted() {
        AttributeList columns = {AttributeProperties::numeric("x1"), AttributeProperties::numeric("x2"),
                                 AttributeProperties::numeric("y")};
        auto data = InstancesDataset::create("weighted", std::move(columns), 6);
        const double rows[6][4] = {{1, 1, 2, 3.1}, {2, 2, 1, 3.9}, {1, 3, 4, 7.2},
                                   {0.5, 4, 3, 7.8}, {1.5, 5, 6, 11.5}, {1, 6, 7, 13.9}};
        for (const auto& r : rows) data->addOwned(Instance::make(r[0], {r[1], r[2], r[3]}));
        return data;
    }
    // The number printed after `name` at the start of a line of the report.
    static double after(const std::string& report, const std::string& name) {
        std::smatch match;
        EXPECT_TRUE(std::regex_search(report, match, std::regex("\n" + name + "[ \t]+([-0-9.e+]+)"))) << name;
        return match.empty() ? 0.0 : norvatek::testing::toDouble(match[1].str());
    }
};

}  // namespace

TEST_F(RegressionDispatcherTest, OptionStringsFollowTheModelAndTheValidation) {
    makeCurrent(testData());
    struct Case {
        const char* model;
        const char* dependent;
        std::function<void(ControlBoard&)> setUp;
        Names evaluation, learner;
        // The run's outcome: the defaults of gradient descent diverge on these unnormalised rows.
        bool completes = true;
    };
    // The validation options, then the common ones ("-distribution" for a nominal dependent).
    const auto with = [](Names options, bool nominal = false) {
        options.insert(options.end(), {"-i", "-k", "-p first-last"});
        if (nominal) options.emplace_back("-distribution");
        options.insert(options.end(), {"-c 2", "--"});
        return options;
    };
    const Case cases[] = {
        // Empty fields take the defaults.
        {"Linear Regression", "Weight", [](ControlBoard&) {}, with({"-s 7", "-x 10"}), {"-S 0", "-R 1e-08", "--"}},
        {"Linear Regression", "Weight",
         [](ControlBoard& c) {
             c["validationMatrix"].selectIndex(0);
             c["selectionMethodCombo"].selectTitle("None");
             c["toleranceField"].text = "0.5";
             c["collinearityCheckBox"].on = true;
             c["preserveOrderButton"].on = true;
         },
         with({"-split-percentage 67", "-preserve-order"}), {"-S 1", "-R 0.5", "-C", "--"}},
        {"Linear Regression", "Weight",
         [](ControlBoard& c) {
             c["selectionMethodCombo"].selectTitle("Greedy");
             c["seedField"].text = "3";
             c["runsCombobox"].text = "5";
             c["debugButton"].on = true;
         },
         with({"-s 3", "-x 5"}), {"-D", "-S 2", "-R 1e-08", "--"}},
        // The robust fit keeps the learner's own subsample size.
        {"Robust Regression", "Weight", [](ControlBoard&) {}, with({"-no-cv"}), {"-G 0", "--"}},
        // An empty tolerance sends no ridge.
        {"Logistic Regression", "Group", [](ControlBoard&) {}, with({"-s 7", "-x 10"}, true), {"-M -1", "--"}},
        {"Logistic Regression", "Group", [](ControlBoard& c) { c["toleranceField"].text = "1e-4"; },
         with({"-s 7", "-x 10"}, true), {"-M -1", "-R 1e-4", "--"}},
        {"Simple Logistic Regression", "Group", [](ControlBoard& c) { c["validationMatrix"].selectIndex(3); },
         with({"-no-cv"}, true), {"-S", "-I 30", "-P", "-A", "-W 0", "--"}},
        {"Simple Logistic Regression", "Group", [](ControlBoard&) {}, with({"-s 7", "-x 10"}, true),
         {"-M 50", "-W 0", "--"}},
        {"Pace Regression", "Weight", [](ControlBoard&) {}, with({"-no-cv"}), {"-E eb", "-S 20.000000"}},
        {"Pace Regression", "Weight",
         [](ControlBoard& c) {
             c["selectionMethodCombo"].selectTitle("OLS Subset");
             c["toleranceField"].text = "2";
         },
         with({"-no-cv"}), {"-E olsc", "-S 2"}},
        {"Stochastic Gradient Descent", "Weight",
         [](ControlBoard& c) { c["selectionMethodCombo"].selectTitle("Squared Loss (Regression)"); }, with({"-no-cv"}),
         {"-F 2", "-E 30", "-L 0.01", "-R 0.0001", "-N", "-M"}, false},
    };
    for (const auto& k : cases) {
        DynamicRegressionAnalysisController window(servicesFor());
        choose(window, k.model, k.dependent);
        window.controls()["variablesBrowserRegression"].selection = {"Age", "Height"};
        k.setUp(window.controls());
        alerts().clear();
        alerts().setDefaultAnswer(1);  // the confirmation's "Ok"
        window.regressionAnalysis(k.dependent, {"Age", "Height"}, k.model, 0.0);
        EXPECT_EQ(window.regressionOptions(), k.evaluation) << k.model;
        EXPECT_EQ(window.learnerOptions(), k.learner) << k.model;
        EXPECT_EQ(window.nominalToBinaryOptions(), (Names{"-N", "--"})) << k.model;
        EXPECT_EQ(window.fail(), k.completes ? "NO" : "YES") << k.model;
        EXPECT_EQ(window.outputResults().empty(), !k.completes) << k.model;
    }
}

TEST_F(RegressionDispatcherTest, RefusalsShowTheirAlertAndRunNothing) {
    makeCurrent(testData());
    const std::string missing = (root() / "no-such-file.csv").string();
    struct Case {
        const char* model;
        const char* dependent;
        std::function<void(ControlBoard&)> setUp;
        std::vector<int> answers;
        std::string title, text;
    };
    const std::string requirementsNote =
        fmt::sprintf(msg::kRequiresBinaryDependentSgd, "Stochastic Gradient Descent");
    const Case cases[] = {
        {"Select a Model", "Weight", [](ControlBoard&) {}, {}, msg::kNoModelSelected, msg::kSelectModelFirst},
        {"Linear Regression", "Group", [](ControlBoard&) {}, {}, msg::kFailedRequirements,
         fmt::sprintf(msg::kRequiresNumericOrDateDependentLinear, "Linear Regression")},
        {"Logistic Regression", "Weight", [](ControlBoard&) {}, {}, msg::kFailedRequirements,
         fmt::sprintf(msg::kRequiresNominalOrDateDependent, "Logistic Regression")},
        // Hinge loss on a nominal dependent of three values.
        {"Stochastic Gradient Descent", "Group", [](ControlBoard&) {}, {}, msg::kFailedRequirements, requirementsNote},
        // A nominal dependent reaches the confirmation and is refused after it.
        {"Pace Regression", "Group", [](ControlBoard&) {}, {1}, "Nominal Dependent Variable for Regression Model: Pace "
                                                               "Regression not appropriate!",
         msg::kSelectAnotherModel},
        {"Linear Regression", "Weight", [](ControlBoard& c) { c["validationMatrix"].selectIndex(2); }, {2},
         msg::kSupplyValidation, msg::kSupplyValidationInfo},
        // The file chosen in the panel is the one that must exist.
        {"Linear Regression", "Weight", [](ControlBoard& c) { c["validationMatrix"].selectIndex(2); }, {0},
         msg::kMissingModelDataBang, msg::kEnterModelDataPath},
        {"Linear Regression", "Weight", [](ControlBoard&) {}, {0}, msg::kModelAndVariableSelection,
         fmt::sprintf(msg::kConfirmNote, fmt::sprintf(msg::kRequiresNumericOrDateDependentLinear, "Linear Regression"))},
        {"Least Squares Of Another Kind", "Weight", [](ControlBoard&) {}, {1},
         "Regression Analysis with Model: Least Squares Of Another Kind not yet implemented!",
         "Least Squares Of Another Kind"},
    };
    for (const auto& k : cases) {
        DynamicRegressionAnalysisController window(servicesFor(missing));
        choose(window, "Linear Regression", k.dependent);
        k.setUp(window.controls());
        alerts().clear();
        for (int answer : k.answers) alerts().scriptAnswer(answer);
        window.regressionAnalysis(k.dependent, {"Age", "Height"}, k.model, 0.0);
        EXPECT_EQ(window.fail(), "YES") << k.title;
        EXPECT_TRUE(alerts().contains(k.title, k.text)) << k.title;
        EXPECT_EQ(window.outputResults(), "") << k.title;
    }
}

TEST_F(RegressionDispatcherTest, ContinuingWithoutAValidationFileCrossValidates) {
    makeCurrent(testData());
    DynamicRegressionAnalysisController window(servicesFor());
    choose(window, "Linear Regression", "Weight");
    window.controls()["validationMatrix"].selectIndex(2);
    alerts().scriptAnswer(1);  // Continue
    alerts().scriptAnswer(1);  // Ok
    window.regressionAnalysis("Weight", {"Height"}, "Linear Regression", 0.0);
    EXPECT_EQ(window.regressionOptions().front(), "-cv");
    EXPECT_EQ(window.fail(), "NO");
}

TEST_F(RegressionDispatcherTest, RidgeMatchesTheWeightedPeerWithOrWithoutIntercept) {
    makeCurrent(weighted());
    struct Case {
        bool intercept;
        Names names;
        std::vector<double> coefficients;  // Ridge(alpha=0.5, fit_intercept=..., solver='cholesky') with sample_weight
        long dfE;
        double sse, sst;
    };
    const Case cases[] = {
        // sklearn Ridge(alpha=0.5, fit_intercept=False).fit(X, y, sample_weight=w): coef_; SSE sum w (y - Xb)^2,
        // SST sum w y^2 (not centred: the line goes through the origin).
        {false, {"x1", "x2"}, {1.4480117820323992, 0.72746686303387442}, 4, 0.24067935118568745, 513.875},
        // sklearn Ridge(alpha=0.5, fit_intercept=True): intercept_, coef_.
        {true, {"Intercept", "x1", "x2"}, {0.40033539731682044, 1.3156475748194021, 0.76195820433436479}, 3, 0.0, 0.0},
    };
    for (const auto& k : cases) {
        DynamicRegressionAnalysisController window(servicesFor());
        window.newDataLoaded();
        window.controls()["toleranceField"].text = "0.5";
        window.controls()["interceptButton"].on = k.intercept;
        alerts().setDefaultAnswer(1);
        window.regressionAnalysis("y", {"x1", "x2"}, "Ridge Regression", 0.0);
        ASSERT_EQ(window.fail(), "NO");
        const std::string& report = window.outputResults();
        for (std::size_t i = 0; i < k.names.size(); ++i)
            EXPECT_NEAR(after(report, k.names[i]), k.coefficients[i], 1e-10) << k.names[i];
        std::smatch match;
        ASSERT_TRUE(std::regex_search(report, match, std::regex("\nDeviation \t ([0-9-]+) \t ([0-9.]+)")));
        EXPECT_EQ(std::stol(match[1].str()), k.dfE);
        if (k.intercept) continue;
        EXPECT_NEAR(norvatek::testing::toDouble(match[2].str()), k.sse, 1e-6);
        ASSERT_TRUE(std::regex_search(report, match, std::regex("\nTotal \t ([0-9]+) \t ([0-9.]+)")));
        EXPECT_EQ(match[1].str(), "6");
        EXPECT_NEAR(norvatek::testing::toDouble(match[2].str()), k.sst, 1e-6);
        EXPECT_NEAR(after(report, "Coeff Determination R-squared: "), 1.0 - k.sse / k.sst, 1e-6);
    }
}

TEST_F(RegressionDispatcherTest, RidgeWithAsManyCoefficientsAsRowsHasNoErrorMeanSquare) {
    AttributeList columns = {AttributeProperties::numeric("x"), AttributeProperties::numeric("y")};
    auto data = InstancesDataset::create("one", std::move(columns), 1);
    data->addOwned(Instance::make(1.0, {2.0, 3.0}));
    makeCurrent(data);
    DynamicRegressionAnalysisController window(servicesFor());
    window.newDataLoaded();
    window.controls()["interceptButton"].on = false;  // one coefficient for the one row
    alerts().setDefaultAnswer(1);
    window.regressionAnalysis("y", {"x"}, "Ridge Regression", 0.0);
    EXPECT_NE(window.outputResults().find("Deviation \t 0 \t 0.000000 \t nan"), std::string::npos)
        << window.outputResults();
}

TEST_F(RegressionDispatcherTest, IsotonicFitMatchesThePeer) {
    AttributeList columns = {AttributeProperties::numeric("x"), AttributeProperties::numeric("y")};
    auto data = InstancesDataset::create("iso", std::move(columns), 9);
    const double y[] = {1, 3, 2, 4, 3.5, 5, 7, 6};
    for (int i = 0; i < 8; ++i) data->addOwned(Instance::make(1.0, {double(i + 1), y[i]}));
    // A row without a dependent is left out; the rows are numbered without it.
    data->addOwned(Instance::make(1.0, {9.0, std::nan("")}));
    makeCurrent(data);
    DynamicRegressionAnalysisController window(servicesFor());
    window.newDataLoaded();
    alerts().setDefaultAnswer(1);
    window.regressionAnalysis("y", {"x"}, "Isotonic Regression", 0.0);
    ASSERT_EQ(window.fail(), "NO");
    // R isoreg(1:8, c(1, 3, 2, 4, 3.5, 5, 7, 6))$yf
    const double fitted[] = {1.00, 2.50, 2.50, 3.75, 3.75, 5.00, 6.50, 6.50};
    const std::string& report = window.outputResults();
    for (int i = 0; i < 8; ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_search(report, match, std::regex("\n" + std::to_string(i) + "\t([-0-9.]+)\t([-0-9.]+)\t")));
        EXPECT_DOUBLE_EQ(norvatek::testing::toDouble(match[1].str()), y[i]);
        EXPECT_NEAR(norvatek::testing::toDouble(match[2].str()), fitted[i], 1e-6);
    }
    EXPECT_EQ(report.find("\n8\t"), std::string::npos);
    EXPECT_NE(report.find("Predictors (x)"), std::string::npos);
    EXPECT_TRUE(alerts().contains(msg::kModelAndVariableSelection));
}

TEST_F(RegressionDispatcherTest, GradientDescentTrainsOnEveryRowThroughTheMapTask) {
    // The sample dataset with Group and Sex nominal.
    makeCurrent(readCsv("sample", readFile(std::string(NORVATEK_SHARED_DATA_DIR) + "/TestData.csv"), "2,3"));
    // Both kinds of loss: a numeric dependent with the squared loss (at a learning rate that suits the scale
    // of the unnormalised rows), a binary one with the hinge loss, with missing values replaced by the window
    // or left to the learner.
    struct Case {
        const char* dependent;
        const char* loss;
        bool replaceMissing;
        const char* rate;
    };
    for (const Case& k : {Case{"Weight", "Squared Loss (Regression)", true, "0.00001"},
                          Case{"Sex", "Hinge Loss (SVM)", false, ""}}) {
        SCOPED_TRACE(k.dependent);
        DynamicRegressionAnalysisController window(servicesFor());
        choose(window, "Stochastic Gradient Descent", k.dependent);
        window.controls()["variablesBrowserRegression"].selection = {"Age", "Height", "Income"};
        window.controls()["selectionMethodCombo"].selectTitle(k.loss);
        window.controls()["replaceMissingButton"].on = k.replaceMissing;
        window.controls()["learningRateField"].text = k.rate;
        alerts().setDefaultAnswer(1);
        window.regressionAnalysis(k.dependent, {"Age", "Height", "Income"}, "Stochastic Gradient Descent", 0.0);
        ASSERT_EQ(window.fail(), "NO");

        // The same learner trained on the same rows in the map task's order (its seed 1): the window's epochs
        // reach it, where row-by-row updates from an empty header took each row once.
        auto data = window.instanceModelDataset()->copy();
        data->deleteWithMissingClass();
        if (!k.replaceMissing) {
            ReplaceMissingValues replace;
            replace.setInputFormat(*data);
            data = Filter::useFilter(*data, replace);
        }
        SGD alone;
        auto options = window.learnerOptions();
        alone.setOptions(options);
        platform::random::seed(1);
        data->randomize();
        alone.buildClassifier(*data);
        ASSERT_FALSE(alone.trainingFailed());
        EXPECT_EQ(window.outputResults().substr(0, alone.toString().value_or("").size()), alone.toString().value_or(""));
        EXPECT_EQ(alone.getEpochs(), 30);
        EXPECT_NE(window.outputResults().find("Loss function"), std::string::npos);
        EXPECT_EQ(window.outputResults().find("nan"), std::string::npos);
    }
}
