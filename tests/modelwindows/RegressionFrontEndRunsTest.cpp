// The regression window's generalized linear and Tobit runs, without a window: what they take from the
// controls, their refusals, and a Tobit run that the front end does not fit.

#include "ModelWindowsFixture.h"

#include "mixed/Lme.h"
#include "modelwindows/DynamicRegressionAnalysisController.h"
#include "modelwindows/Messages.h"

#include <functional>

using namespace norvatek;
namespace msg = modelwindowsmsg;
using Names = std::vector<std::string>;

namespace {

constexpr const char* kSpline = "Generalized Linear Model With Spline";
constexpr const char* kTobit = "Tobit Regression";

class RegressionFrontEndRunsTest : public norvatek::testing::ModelWindowsFixture {
protected:
    void choose(DynamicRegressionAnalysisController& window, const char* model, const char* family) {
        makeCurrent(testData());
        ControlBoard& c = window.controls();
        c["modelSelectionPopup"].setItems({kSpline, kTobit});
        c["modelSelectionPopup"].selectTitle(model);
        c["familyPop"].selectTitle(family);
        for (const char* pop : {"weightPop", "denominatorPop", "censorPop"}) {
            c[pop].setItems({"Age", "Group", "Status", msg::kDefaultWeight, msg::kNoDenominator, msg::kNoCensor});
        }
        c["weightPop"].selectTitle(msg::kDefaultWeight);
        c["denominatorPop"].selectTitle(msg::kNoDenominator);
        c["censorPop"].selectTitle(msg::kNoCensor);
    }
    static const LmeModelStructure& spec(const DynamicRegressionAnalysisController& window) {
        return *window.lmeModel()->lmeModelStructure();
    }
};

}  // namespace

TEST_F(RegressionFrontEndRunsTest, GaussianWithoutSplineItem) {
    DynamicRegressionAnalysisController window(servicesFor());
    choose(window, kSpline, "gaussian");
    window.controls()["splineBox"].selected.reset();
    window.controls()["interceptButton"].on = true;
    window.controls()["toleranceField"].text = "0";  // leaves the default
    Names independent = {"Age", "Group"};
    window.runGeneralLinearModel("Visits", independent, kSpline, 0.0);
    EXPECT_EQ(spec(window).smoothSpline, 1);
    EXPECT_EQ(spec(window).denominator, msg::kNoDenominator);
    EXPECT_EQ(spec(window).censor, msg::kNoCensor);
    // The censor, denominator and weight follow the predictors (placeholders name no column).
    EXPECT_EQ(independent, (Names{"Age", "Group", msg::kNoCensor, msg::kNoDenominator, msg::kDefaultWeight}));
    // The nominal predictor stands as its indicator columns; the intercept comes last.
    EXPECT_EQ(*spec(window).fixed_Effects, (Names{"Age", "Group=1", "Group=2", "Group=3", "Intercept"}));
    EXPECT_EQ(spec(window).lme_Control.real("msTol"), 0.0001);
    EXPECT_EQ(window.instanceModelDataset(), nullptr);
    EXPECT_NE(window.fail(), "YES");  // the caller's "NO" stands
    EXPECT_NE(window.outputResults().find("Visits"), std::string::npos);
}

TEST_F(RegressionFrontEndRunsTest, RefusalsComeBeforeTheOutputIsCleared) {
    struct Case {
        const char* what;
        const char* model;
        const char* family;
        std::function<void(ControlBoard&)> arrange;
        const char* dependent;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {"no dependent", kSpline, "gaussian", [](ControlBoard&) {}, "", msg::kGeneralLinearNotRun,
         msg::kCheckGeneralLinear},
        {"cox without censor", kSpline, "cox", [](ControlBoard&) {}, "Time", msg::kGeneralLinearNotRun, msg::kCoxCensor},
        {"cox with a nominal censor", kSpline, "cox", [](ControlBoard& c) { c["censorPop"].selectTitle("Group"); },
         "Time", msg::kGeneralLinearNotRun, msg::kCoxNumericCensor},
        {"binomial with a nominal denominator", kSpline, "binomial",
         [](ControlBoard& c) { c["denominatorPop"].selectTitle("Group"); }, "Status", msg::kGeneralLinearNotRun,
         msg::kBinomialDenominator},
        {"tobit without dependent", kTobit, "gaussian", [](ControlBoard&) {}, "", msg::kTobitNotRun, msg::kCheckTobit},
        {"tobit without censor", kTobit, "gaussian", [](ControlBoard&) {}, "Visits", msg::kTobitCensorTitle,
         msg::kTobitCensor},
        {"tobit with a nominal censor", kTobit, "gaussian", [](ControlBoard& c) { c["censorPop"].selectTitle("Group"); },
         "Visits", msg::kTobitNumericCensorTitle, msg::kTobitNumericCensor},
    };
    for (const auto& test : cases) {
        DynamicRegressionAnalysisController window(servicesFor());
        window.displayOutputAndLog("an earlier report");
        choose(window, test.model, test.family);
        test.arrange(window.controls());
        alerts().clear();
        Names independent = {"Age"};
        if (std::string(test.model) == kSpline)
            window.runGeneralLinearModel(test.dependent, independent, test.model, 0.0);
        else
            window.runTobitRegressionModel(test.dependent, independent, test.model, 0.0);
        ASSERT_EQ(alerts().count(), 1u) << test.what;
        EXPECT_EQ(alerts().last(), (platform::AlertRequest{test.title, test.text, {"Ok"}})) << test.what;
        EXPECT_EQ(window.fail(), "YES") << test.what;
        EXPECT_NE(window.outputView().find("an earlier report"), std::string::npos) << test.what;
        EXPECT_EQ(independent, (Names{"Age"})) << test.what;
    }
}

TEST_F(RegressionFrontEndRunsTest, AFitTheFrontRefusesIsAFailedRun) {
    const struct {
        const char* what;
        const char* family;
        const char* link;
        const char* dependent;
        const char* alert;
    } cases[] = {
        {"cox with the identity link", "cox", "identity", "Time",
         "Bad family-link Specification: cox family must go with cox link"},
        {"no link", "gaussian", nullptr, "Visits", "Error in link Specification"},
    };
    for (const auto& c : cases) {
        DynamicRegressionAnalysisController window(servicesFor());
        choose(window, kSpline, c.family);
        window.controls()["censorPop"].selectTitle("Status");
        window.controls()["linkPop"].setItems({"identity", "cox"});
        if (c.link)
            window.controls()["linkPop"].selectTitle(c.link);
        else
            window.controls()["linkPop"].selected.reset();
        alerts().clear();
        Names independent = {"Age"};
        window.runGeneralLinearModel(c.dependent, independent, kSpline, 0.0);
        EXPECT_TRUE(alerts().contains("Error in Model Specification", c.alert)) << c.what;
        EXPECT_EQ(window.fail(), "YES") << c.what;
    }
}

TEST_F(RegressionFrontEndRunsTest, NoUsableRowsAreRefusedBeforeTheFit) {
    DynamicRegressionAnalysisController window(servicesFor());
    choose(window, kSpline, "gaussian");
    window.controls()["linkPop"].setItems({"identity"});
    window.controls()["linkPop"].selectTitle("identity");
    makeCurrent(readCsv("novisits", "Age,Group,Status,Visits\n45,1,1,?\n46,2,0,?\n70,3,1,?\n", "2"));
    window.displayOutputAndLog("an earlier report");
    alerts().clear();
    Names independent = {"Age"};
    window.runGeneralLinearModel("Visits", independent, kSpline, 0.0);
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last(), (platform::AlertRequest{msg::kGeneralLinearNotRun,
                                                       "\n No usable rows: no row of the data has a value of the "
                                                       "response \"Visits\"",
                                                       {"Ok"}}));
    EXPECT_EQ(window.fail(), "YES");
    EXPECT_NE(window.outputView().find("an earlier report"), std::string::npos);
}

TEST_F(RegressionFrontEndRunsTest, ATobitRunThatFitsNothingFails) {
    DynamicRegressionAnalysisController window(servicesFor());
    choose(window, kTobit, "poisson");
    window.controls()["censorPop"].selectTitle("Status");
    window.controls()["interceptButton"].on = false;
    Names independent = {"Age"};
    window.runTobitRegressionModel("Visits", independent, kTobit, 0.0);
    EXPECT_EQ(window.fail(), "YES");
    EXPECT_EQ(independent, (Names{"Age", "Status", msg::kDefaultWeight}));
    // Nothing of a generalized linear run reaches a Tobit run.
    EXPECT_FALSE(spec(window).family.has_value());
    EXPECT_EQ(*spec(window).fixed_Effects, (Names{"Age"}));
}
