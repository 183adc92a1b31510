// The mixed-effects window: set-up after a data change, the run's refusals, starting values, and a fit
// that the user stops.

#include "ModelWindowsFixture.h"

#include "mixed/Lme.h"
#include "mixed/Messages.h"
#include "modelwindows/Messages.h"
#include "modelwindows/MixedEffectsModelWindowController.h"
#include "platform/StatusLine.h"

#include <algorithm>
#include <functional>

using namespace norvatek;
namespace msg = modelwindowsmsg;
using Role = ModelWindowFamily::ListRole;
using Names = std::vector<std::string>;

namespace {

class MixedWindowTest : public norvatek::testing::ModelWindowsFixture {
protected:
    // After ~ Before, a random intercept by Group.
    static void chooseEffects(MixedEffectsModelWindowController& window) {
        ControlBoard& c = window.controls();
        c["dependentVariable"].selectTitle("After");
        window.selectDependent();
        c["allVariablesBrowser"].selection = {"Intercept", "Before"};
        window.fixedVariables();
        c["allVariablesBrowser"].selection = {"Intercept"};
        window.randomVariables();
        c["allVariablesBrowser"].selection = {"Group"};
        window.groupVariables();
    }
};

// Asks for a stop as soon as a run shows its start text.
class StopAtStart : public platform::StatusHandler {
public:
    void setMessage(std::string_view text) override {
        if (text.find("Starting") != std::string_view::npos) platform::requestStop();
    }
    void clearMessage(std::string_view) override {}
    void startProgress() override {}
    void stopProgress() override {}
};

}  // namespace

TEST_F(MixedWindowTest, SetUpAfterADataChange) {
    MixedEffectsModelWindowController window;
    makeCurrent(testData());
    const ControlBoard& c = window.controls();
    EXPECT_EQ(c.at("mixedEffectsModelSelectionPopup").selectedTitle(), msg::kSelectAModel);
    EXPECT_EQ(window.modelSetFlag(), "YES");  // a run may follow at once
    EXPECT_TRUE(c.at("runButton").enabled);
    // The dependent shown first is out of the all-variables list, so it cannot become an effect too.
    const auto dependent = *c.at("dependentVariable").selectedTitle();
    const auto& all = window.list(Role::All);
    EXPECT_EQ(std::find(all.begin(), all.end(), dependent), all.end());
    makeCurrentCsv("x,y\n1,2\n2,3\n");
    EXPECT_FALSE(c.at("okButton").enabled);
}

// A response of numbers with R's "NA" among them, imported as labels, was fitted on the labels' numbers: the
// run is refused naming the column and the text, and reports nothing.
TEST_F(MixedWindowTest, AResponseOfNumbersReadAsLabelsIsRefusedNamingTheText) {
    MixedEffectsModelWindowController window;
    std::string rows = "Group,Before,After\n";
    for (int r = 0; r < 12; ++r) rows += fmt::format("{},{},{}\n", r % 3, 10 + r, r == 4 ? "NA" : std::to_string(20 + r % 5));
    makeCurrent(readCsv("mixed-na", rows));
    chooseEffects(window);
    alerts().clear();
    window.regressionMixedModels();
    EXPECT_EQ(window.fail(), "YES");
    EXPECT_TRUE(alerts().contains(msg::kModelSpecification,
                                  fmt::sprintf(msg::kDependentTextAmongNumbers, "After", "NA", "NA")));
    EXPECT_EQ(window.outputView(), "");
}

// A response read as labels whose labels are all numbers passed the window's test of the texts, and the fit
// took the labels' positions: it is refused by name.
TEST_F(MixedWindowTest, AResponseOfLabelsIsRefusedByNameWhateverItsLabels) {
    MixedEffectsModelWindowController window;
    std::string rows = "Group,Before,After\n";
    for (int r = 0; r < 12; ++r) rows += fmt::format("{},{},\"{}.0\"\n", r % 3, 10 + r, 20 + r % 5);
    makeCurrent(readCsv("mixed-labels", rows, "3"));
    chooseEffects(window);
    alerts().clear();
    window.regressionMixedModels();
    EXPECT_EQ(window.fail(), "YES");
    EXPECT_TRUE(
        alerts().contains(msg::kModelSpecification, fmt::sprintf(msg::kDependentHoldsLabels, "After")));
    EXPECT_EQ(window.outputView(), "");
}

TEST_F(MixedWindowTest, AWindowReadsTheDatasetItWasGiven) {
    MixedEffectsModelWindowController window;
    window.setCurrentDataset(workspace().currentDataset());
    makeCurrent(testData());
    // A workspace constructed later loads CSV rows of its own and tells every window.
    DynamicStatisticsController other;
    const auto path = root() / "other.csv";
    writeFile(path, "x,y\n1,2\n2,3\n");
    other.setFilePathModel(path.string());
    other.readOwnCsv(DynamicStatisticsController::CsvSource::LastFile);
    ASSERT_EQ(DynamicStatisticsController::getZoridFormat(), "CSV");
    // The window still shows its own workspace's native dataset.
    EXPECT_TRUE(window.controls().at("okButton").enabled);
    const auto& all = window.list(Role::All);
    EXPECT_NE(std::find(all.begin(), all.end(), "Before"), all.end());
    EXPECT_EQ(std::find(all.begin(), all.end(), "x"), all.end());
}

TEST_F(MixedWindowTest, RefusalsShowTheirAlert) {
    const auto start = root() / "start.txt";
    writeFile(start, "70\n12 1\n");  // two variances for one random effect
    struct Case {
        const char* what;
        std::function<void(MixedEffectsModelWindowController&)> arrange;
        const char* title;
        std::string text;
    };
    const Case cases[] = {
        {"no response", [](auto& w) { w.controls()["dependentVariable"].selected.reset(); }, msg::kMixedEffectsNotRun,
         msg::kCheckMixedResponse},
        {"no fixed effect", [](auto& w) { w.list(Role::First).clear(); }, msg::kSettingNotSuccessful,
         msg::kSetFixedEffects},
        {"a formula naming no variable",
         [](auto& w) {
             w.controls()["interactionSelectButton"].on = true;
             w.controls()["fixedEffectsModelField"].text = "Nothing+Else";
         },
         msg::kMixedEffectsNotRun, msg::kCheckMixedFormulas},
        {"starting variances that do not fill the matrix",
         [](auto& w) {
             w.controls()["initialDataButton"].on = true;
             w.okOptions();
         },
         msg::kInitializationErrorMixed, fmt::sprintf(msg::kStartingVariancesCount, 2L, 1L, 1L)},
    };
    for (const auto& test : cases) {
        MixedEffectsModelWindowController window(servicesFor(start.string()));
        makeCurrent(testData());
        chooseEffects(window);
        test.arrange(window);
        alerts().clear();
        window.regressionMixedModels();
        EXPECT_TRUE(alerts().contains(test.title, test.text)) << test.what;
        EXPECT_EQ(window.fail(), "YES") << test.what;
        EXPECT_TRUE(window.outputView().empty()) << test.what;
        // Each run needs a new set-up.
        alerts().clear();
        window.regressionMixedModels();
        EXPECT_TRUE(alerts().contains(msg::kMixedNotSetUp, msg::kMixedNotSetUpInfo)) << test.what;
    }
}

TEST_F(MixedWindowTest, NoUsableRowsAreRefusedBeforeTheFit) {
    MixedEffectsModelWindowController window(servicesFor());
    makeCurrent(readCsv("noafter", "Group,Before,After\n1,160,?\n2,154,?\n1,149,?\n2,144,?\n", "1"));
    chooseEffects(window);
    const auto status = watchStatus();
    alerts().clear();
    window.regressionMixedModels();
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().title, msg::kMixedEffectsNotRun);
    EXPECT_EQ(alerts().last().informativeText,
              "\n No usable rows: no row of the data has a value of the response \"After\"");
    EXPECT_EQ(window.fail(), "YES");
    EXPECT_TRUE(window.outputView().empty());
    // Refused before the run: the status line never said the fit started.
    for (const auto& text : status->texts) EXPECT_EQ(text.find("Starting"), std::string::npos) << text;
}

TEST_F(MixedWindowTest, StartingValuesReachTheFit) {
    const auto start = root() / "start.txt";
    writeFile(start, "70\n12\n");
    MixedEffectsModelWindowController window(servicesFor(start.string()));
    makeCurrent(testData());
    chooseEffects(window);
    window.controls()["initialDataButton"].on = true;
    window.okOptions();
    window.regressionMixedModels();
    EXPECT_EQ(window.fail(), "NO");
    const LmeModelStructure& spec = *window.lmeModel()->lmeModelStructure();
    EXPECT_EQ(spec.sigsqr, 70.0);
    ASSERT_TRUE(spec.m_Varb.has_value());
    EXPECT_EQ(spec.m_Varb->get(0, 0), 12.0);
    EXPECT_NE(window.outputView().find("Starting Values of sigma square: 70.000000"), std::string::npos);
}

TEST_F(MixedWindowTest, AStoppedFitSaysSoAndTheWindowStaysUsable) {
    MixedEffectsModelWindowController window(servicesFor());
    makeCurrent(testData());
    chooseEffects(window);
    platform::setStatusHandler(std::make_shared<StopAtStart>());
    window.regressionMixedModels();
    EXPECT_EQ(platform::currentStatusMessage(), msg::kStoppedByUser);
    EXPECT_EQ(window.fail(), "YES");
    EXPECT_NE(window.outputView().find(mixedmsg::kStoppedByUser), std::string::npos);
    EXPECT_FALSE(window.controls().at("saveModelFileButton").enabled);
    EXPECT_FALSE(alerts().contains(fmt::sprintf(msg::kRunFailed, "Linear Mixed Effects Model"), msg::kCheckDataSet));

    platform::setStatusHandler(nullptr);
    window.okOptions();
    window.regressionMixedModels();
    EXPECT_EQ(window.fail(), "NO");
    EXPECT_TRUE(window.controls().at("saveModelFileButton").enabled);
    EXPECT_EQ(platform::currentStatusMessage(), fmt::sprintf(msg::kFinishedSuccessfully, "Linear Mixed Effects Model"));
}

TEST_F(MixedWindowTest, AMistypedFormulaLeavesTheWindowAsItWas) {
    MixedEffectsModelWindowController window(servicesFor());
    makeCurrent(testData());
    chooseEffects(window);
    window.regressionMixedModels();
    ASSERT_EQ(window.fail(), "NO");
    const std::string report = window.outputView();

    ControlBoard& c = window.controls();
    c["interactionSelectButton"].on = true;
    c["fixedEffectsModelField"].text = "Befor + Intercept";
    window.okOptions();
    window.regressionMixedModels();
    EXPECT_TRUE(alerts().contains(msg::kMixedEffectsNotRun, msg::kCheckMixedFormulas));
    EXPECT_EQ(window.fail(), "YES");
    EXPECT_EQ(window.outputView(), report);
    EXPECT_EQ(window.instanceDataset(), DynamicStatisticsController::getZoridInstances());

    // The formula mended, and then the lists again: both runs go through without reloading the data.
    for (const bool formula : {true, false}) {
        c["interactionSelectButton"].on = formula;
        c["fixedEffectsModelField"].text = "Before + Intercept";
        alerts().clear();
        window.okOptions();
        window.regressionMixedModels();
        EXPECT_EQ(window.fail(), "NO") << formula;
        EXPECT_FALSE(alerts().contains(msg::kModelSpecification, fmt::sprintf(msg::kNoDependentColumn, "After")));
    }
}

TEST_F(MixedWindowTest, EmThatRanOutOfIterationsSaysSoAndNewtonRaphsonReachesTheOptimum) {
    // lme4's Dyestuff2, whose Batch variance is 0 at the optimum. R 4.2, lme4 1.1:
    // m <- lmer(Yield ~ 1 + (1 | Batch), Dyestuff2, REML = FALSE); VarCorr(m) 0, sigma(m)^2
    // 13.346099306666666, sqrt(diag(vcov(m))) 0.66698573964432606. The window's default, EM with 50
    // iterations, is still at a Batch variance of 0.100 (standard error 0.679) and moving: the report and the
    // status line say its count ran out before it converged. Before, both said the fit finished successfully.
    std::string csv = "Batch,Yield\n";
    const double yield[] = {7.298, 3.846, 2.434, 9.566, 7.99,  5.22,  6.556, 0.608, 11.788, -0.892,
                            0.11,  10.386, 13.434, 5.51, 8.166, 2.212, 4.852, 7.092, 9.288, 4.98,
                            0.282, 9.014, 4.458, 9.446, 7.198, 1.722, 4.782, 8.106, 0.758, 3.758};
    for (int i = 0; i < 30; ++i) csv += fmt::format("{},{}\n", "ABCDEF"[i / 5], yield[i]);
    MixedEffectsModelWindowController window(servicesFor());
    makeCurrent(readCsv("dyestuff2", csv, "1"));
    const auto choose = [&window] {
        ControlBoard& c = window.controls();
        c["dependentVariable"].selectTitle("Yield");
        window.selectDependent();
        c["allVariablesBrowser"].selection = {"Intercept"};
        window.fixedVariables();
        c["allVariablesBrowser"].selection = {"Intercept"};
        window.randomVariables();
        c["allVariablesBrowser"].selection = {"Batch"};
        window.groupVariables();
    };
    choose();
    const auto status = watchStatus();
    window.regressionMixedModels();
    EXPECT_EQ(window.fail(), "NO");  // the estimates of the last iteration are reported, with the warning
    EXPECT_EQ(platform::currentStatusMessage(), mixedmsg::kEmNotConvergedStatus);
    EXPECT_NE(window.outputView().find(" NOT CONVERGED: the 50 EM iterations allowed ended before the change in the "
                                       "estimates fell below the criterion"),
              std::string::npos)
        << window.outputView();
    // The iterations showed their progress.
    EXPECT_NE(std::find(status->texts.begin(), status->texts.end(),
                        fmt::sprintf(mixedmsg::kEmIterationStatus, 50L, 50L)),
              status->texts.end());

    // Newton-Raphson: lme4's optimum, and a fit that finished.
    choose();
    window.controls()["algorithmMatrix"].selectIndex(1);
    window.okOptions();
    window.regressionMixedModels();
    EXPECT_EQ(window.fail(), "NO");
    EXPECT_EQ(platform::currentStatusMessage(), fmt::sprintf(msg::kFinishedSuccessfully, "Linear Mixed Effects Model"));
    const std::string& report = window.outputView();
    EXPECT_EQ(report.find("NOT CONVERGED"), std::string::npos) << report;
    EXPECT_NE(report.find(fmt::sprintf("\t\t %f\n", 0.66698573964432606)), std::string::npos) << report;
    EXPECT_NE(report.find(fmt::sprintf(" %f \n", 13.346099306666666)), std::string::npos) << report;
    EXPECT_NE(report.find(fmt::sprintf("Intercept \t\n%f\n", 0.0)), std::string::npos) << report;
    platform::setStatusHandler(nullptr);
}
