// What the model windows share: browsers and list actions, the model dataset, the initialization data and
// set-up confirmation, and the output view. Driven through the econometrics and mixed-effects windows.

#include "ModelWindowsFixture.h"

#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "mixed/Lme.h"
#include "modelwindows/Messages.h"
#include "modelwindows/MixedEffectsModelWindowController.h"
#include "modelwindows/RegEconTimeSeriesViewController.h"
#include "platform/Files.h"
#include "platform/StatusLine.h"

#include <cerrno>
#include <filesystem>

using namespace norvatek;
namespace msg = modelwindowsmsg;
using Role = ModelWindowFamily::ListRole;
using Names = std::vector<std::string>;

namespace {

// The econometrics window with its run's model request reachable, as the runs set it up.
struct Econometrics : RegEconTimeSeriesViewController {
    using RegEconTimeSeriesViewController::RegEconTimeSeriesViewController;
    using ModelWindowFamily::frontEndWithNewSpecification;
};

class ModelWindowFamilyTest : public norvatek::testing::ModelWindowsFixture {
protected:
    std::string header() const { return "\nOutput Results.\nDate: Dec 10, 2026\n"; }
};

Names columnNames(const InstancesDataset& data) {
    Names names;
    for (const auto& attribute : data.enumerateAttributes()) names.push_back(attribute->name());
    return names;
}

}  // namespace

TEST_F(ModelWindowFamilyTest, BrowsersHideObservationAndIdentifierAndSortAllVariables) {
    Econometrics window;
    makeCurrent(readCsv("names", "OBSERVATION,Identifier,beta,Alpha,gamma\n1,7,2,3,4\n2,8,3,4,5\n"));
    EXPECT_EQ(window.browserRows(Role::All), (Names{"Alpha", "beta", "gamma", "Intercept"}));
    window.controls()["allVariablesBrowser"].selection = {"Identifier", "gamma", "beta"};
    window.regressorVariables();
    EXPECT_EQ(window.list(Role::First), (Names{"Identifier", "gamma", "beta"}));
    EXPECT_EQ(window.browserRows(Role::First), (Names{"gamma", "beta"}));  // own order, hidden name left out
    EXPECT_TRUE(window.browserRows(Role::Group).empty());
}

TEST_F(ModelWindowFamilyTest, ListActions) {
    Econometrics window;
    makeCurrent(readCsv("lists", "A,B,C,Y\n1,2,3,4\n2,3,4,6\n"));
    ControlState& all = window.controls()["allVariablesBrowser"];
    all.selection = {"A", "Intercept"};
    window.groupVariables();
    all.selection = {"A"};
    window.groupVariables();
    EXPECT_EQ(window.list(Role::Group), (Names{"A", "A"}));  // repeats kept, "Intercept" never a group
    EXPECT_TRUE(all.selection.empty());
    all.selection = {"Intercept", "B"};
    window.regressorVariables();
    all.selection = {"C"};
    window.weightVariables();

    // Only the first effect browser's selection is removed; "Intercept" stays in the all-variables list.
    window.controls()["regressorsBrowser"].selection = {"Intercept"};
    window.controls()["weightBrowser"].selection = {"C"};
    const Names before = window.list(Role::All);
    window.removeVariables();
    EXPECT_EQ(window.list(Role::First), (Names{"B"}));
    EXPECT_EQ(window.list(Role::Second), (Names{"C"}));
    EXPECT_EQ(window.list(Role::All), before);
    window.controls()["groupingEffectsBrowser"].selection = {"A"};
    window.controls()["weightBrowser"].selection.clear();
    window.removeVariables();
    EXPECT_TRUE(window.list(Role::Group).empty());
    EXPECT_EQ(std::count(window.list(Role::All).begin(), window.list(Role::All).end(), "A"), 1);
    EXPECT_EQ(window.list(Role::All).back(), "A");

    window.controls()["dependentVariable"].selectTitle("Intercept");
    window.selectDependent();
    EXPECT_TRUE(alerts().contains(msg::kDependentIntercept, msg::kSelectAnother));
    EXPECT_EQ(window.list(Role::First), (Names{"B"}));
    window.controls()["dependentVariable"].selectTitle("Y");
    window.resetBrowsers();
    EXPECT_TRUE(window.list(Role::First).empty() && window.list(Role::Second).empty());
    EXPECT_EQ(std::count(window.list(Role::All).begin(), window.list(Role::All).end(), "Y"), 0);
}

TEST_F(ModelWindowFamilyTest, ModelDatasetColumnsAndValues) {
    Econometrics window;
    auto data = readCsv("model", "A,B,G,Y,L,U\n0.1,1,a,5,1,2\n16777217,2,b,6,2,3\n3,2,a,7,3,4\n", "3");
    data->instance(1)->setWeight(2.5);
    makeCurrent(data);
    Lme& front = window.frontEndWithNewSpecification();
    front.lmeModelStructure()->grouping_Effects = makeTextList({"B", "G"});

    const auto model = window.newStructure("Y", {"A", "B", "A", "Intercept", "G"});
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(columnNames(*model), (Names{"A", "B", "B_SUB_ID", "G", "G_SUB_ID", "Y"}));
    EXPECT_EQ(model->classIndex(), 5);
    ASSERT_EQ(model->numInstances(), 3);
    EXPECT_EQ(model->instance(0)->valueIndex(0), 0.1);         // double precision kept
    EXPECT_EQ(model->instance(1)->valueIndex(0), 16777217.0);  // no rounding to single precision
    EXPECT_EQ(model->instance(1)->weight(), 2.5);
    EXPECT_TRUE(model->attributeIndex(2)->isNumeric());
    EXPECT_TRUE(model->attributeIndex(4)->isString());
    EXPECT_EQ(model->attributeIndex(4)->m_Values(), model->attributeIndex(3)->m_Values());  // shared labels
    for (long i = 0; i < 3; ++i) {
        EXPECT_EQ(model->instance(i)->valueIndex(2), model->instance(i)->valueIndex(1));
        EXPECT_EQ(model->instance(i)->valueIndex(4), model->instance(i)->valueIndex(3));
    }

    // An interval regression ends with the lower and then the upper bound, the upper one the class.
    window.controls()["dizoModelName"].selectTitle("Interval Regression");
    front.lmeModelStructure()->lowerDependentVariable = "L";
    front.lmeModelStructure()->upperDependentVariable = "U";
    const auto interval = window.newStructure("ignored", {"A"});
    ASSERT_NE(interval, nullptr);
    EXPECT_EQ(columnNames(*interval), (Names{"A", "L", "U"}));
    EXPECT_EQ(interval->classIndex(), 2);
}

TEST_F(ModelWindowFamilyTest, AModelDatasetNeedsADependentColumnNotChosenAsEffect) {
    Econometrics window;
    makeCurrent(readCsv("refusals", "A,Y\n1,2\n2,3\n"));
    window.frontEndWithNewSpecification();
    EXPECT_EQ(window.newStructure("Y", {"A", "Y"}), nullptr);
    EXPECT_TRUE(alerts().contains(msg::kModelSpecification, fmt::sprintf(msg::kDependentAlsoEffect, "Y")));
    EXPECT_EQ(window.newStructure("Intercept", {"A"}), nullptr);
    EXPECT_TRUE(alerts().contains(msg::kModelSpecification, fmt::sprintf(msg::kNoDependentColumn, "Intercept")));
}

// The model dataset of every window that fits numbers (econometric, mixed, regression) took a dependent read
// as labels because a text ("NA") stood among its numbers, and the fit used the labels' numbers: it is
// refused naming the column and the text. A dependent of labels alone is refused by name, whatever its labels
// look like (numbers forced nominal too); numbers read with the text as missing are taken.
TEST_F(ModelWindowFamilyTest, ADependentOfNumbersReadAsLabelsIsRefusedNamingTheText) {
    Econometrics window;
    makeCurrent(readCsv("mixed", "A,Y,L\n1,2,a\n2,NA,b\n3,4,a\n"));
    window.frontEndWithNewSpecification();
    EXPECT_EQ(window.newStructure("Y", {"A"}), nullptr);
    EXPECT_TRUE(alerts().contains(msg::kModelSpecification, fmt::sprintf(msg::kDependentTextAmongNumbers, "Y", "NA", "NA")));
    alerts().clear();
    EXPECT_EQ(window.newStructure("L", {"A"}), nullptr);
    EXPECT_EQ(alerts().last(),
              (platform::AlertRequest{
                  msg::kModelSpecification, fmt::sprintf(msg::kDependentHoldsLabels, "L"), {"Ok"}}));
    makeCurrent(readCsv("forced", "A,Y\n1,2\n2,3\n3,4\n", "2"));
    alerts().clear();
    EXPECT_EQ(window.newStructure("Y", {"A"}), nullptr);
    EXPECT_EQ(alerts().last(),
              (platform::AlertRequest{
                  msg::kModelSpecification, fmt::sprintf(msg::kDependentHoldsLabels, "Y"), {"Ok"}}));
    alerts().clear();
    CSVLoader missing;
    std::vector<std::string> options{"-M NA"};
    missing.setOptions(options);
    missing.setFile((root() / "mixed.csv").string());
    makeCurrent(missing.getDataSet());
    EXPECT_NE(window.newStructure("Y", {"A"}), nullptr);
    EXPECT_TRUE(alerts().empty());
}

TEST_F(ModelWindowFamilyTest, InitializationDataConfirmsTheSetUp) {
    const auto file = root() / "start.txt";
    writeFile(file, "2.5\n1.0, 0.3\n0.3 2.0\n");
    Econometrics window(servicesFor(file.string()));
    makeCurrent(readCsv("init", "A,Y\n1,2\n2,3\n"));
    window.controls()["initialDataButton"].on = true;
    window.okOptions();
    EXPECT_TRUE(window.loadInitialFlag());
    EXPECT_EQ(window.startSigmaSquared(), 2.5);
    ASSERT_TRUE(window.startVariance().has_value());
    EXPECT_EQ(window.startVariance()->elements(), (std::vector<double>{1.0, 0.3, 0.3, 2.0}));
    EXPECT_EQ(window.modelSetFlag(), "YES");
    EXPECT_TRUE(alerts().contains(msg::kSetUpEconometrics, msg::kSetUpEconometricsInfo));
    EXPECT_TRUE(window.controls().at("runButton").enabled);

    // A file with a missing value is refused and leaves no starting values, not even those of the file
    // before; "New Data" keeps the run off, "Proceed" confirms.
    writeFile(file, "9\n1,,2\n");
    alerts().clear();
    alerts().scriptAnswer(0);  // the notice: Ok
    alerts().scriptAnswer(0);  // the missing-value alert
    alerts().scriptAnswer(0);  // "New Data"
    window.okOptions();
    EXPECT_TRUE(alerts().contains(msg::kOpeningDataNotSuccessfulEconometrics,
                                  std::string(msg::kMissingNumbers) + "\nLine 2, field 2 is empty."));
    EXPECT_FALSE(window.loadInitialFlag());
    EXPECT_EQ(window.startSigmaSquared(), 0.0);
    EXPECT_FALSE(window.startVariance().has_value());
    EXPECT_EQ(window.modelSetFlag(), "NO");
    EXPECT_FALSE(window.controls().at("runButton").enabled);
    alerts().clear();
    alerts().scriptAnswer(0);
    alerts().scriptAnswer(0);
    alerts().scriptAnswer(1);  // "Proceed"
    window.okOptions();
    EXPECT_EQ(window.modelSetFlag(), "YES");
    EXPECT_FALSE(window.controls().at("initialDataButton").on);
    EXPECT_TRUE(alerts().contains(msg::kSetUpEconometrics, msg::kSetUpEconometricsInfo));
}

TEST_F(ModelWindowFamilyTest, FormulaFieldAndWithdrawal) {
    MixedEffectsModelWindowController window;
    makeCurrent(readCsv("setup", "A,Y\n1,2\n2,3\n"));
    window.controls()["interactionSelectButton"].on = true;
    window.controls()["fixedEffectsModelField"].text = "A";
    window.okOptions();
    EXPECT_TRUE(alerts().contains(msg::kFormulaNotSet, msg::kFormulaNotSetMixed));
    window.controls()["fixedEffectsModelField"].text = "A+";
    alerts().clear();
    window.okOptions();
    EXPECT_TRUE(alerts().contains(msg::kSetUpMixed, msg::kSetUpMixedInfo));

    // "No" changes nothing; "Yes" withdraws the set-up and empties the lists.
    window.controls()["allVariablesBrowser"].selection = {"A"};
    window.fixedVariables();
    window.cancelOptions();  // the first button: "No"
    EXPECT_EQ(window.modelSetFlag(), "YES");
    EXPECT_EQ(window.list(Role::First), (Names{"A"}));
    alerts().scriptAnswer(1);
    window.cancelOptions();
    EXPECT_TRUE(alerts().contains(msg::kCancellingMixed, msg::kSureToCancel));
    EXPECT_EQ(window.modelSetFlag(), "NO");
    EXPECT_TRUE(window.list(Role::First).empty());
    EXPECT_FALSE(window.controls().at("runButton").enabled);
}

TEST_F(ModelWindowFamilyTest, OutputUnderADatedHeaderSavedAndReopened) {
    const auto file = root() / "report.txt";
    Econometrics window(servicesFor(file.string()));
    window.displayOutputAndLog("X");
    EXPECT_EQ(window.outputView(), header() + "X");
    EXPECT_EQ(window.outputResults(), msg::kOutputShown);
    window.saveModel();
    EXPECT_EQ(readFile(file), header() + "X");
    // The status line says where the report went (it said nothing).
    EXPECT_EQ(platform::currentStatusMessage(), "Output saved to " + file.string());
    EXPECT_FALSE(platform::statusMessageBusy());
    window.clearOutput();
    EXPECT_EQ(window.outputResults(), "\n");
    window.openSavedModel();
    EXPECT_EQ(window.outputView(), header() + header() + "X");  // a fresh header above the saved one

    window.displayOutputAndLog(window.outputResults());  // the buffer itself, emptied during the call
    EXPECT_EQ(window.outputView(), header() + msg::kOutputShown);
    window.displayOutputAndLog("");
    EXPECT_EQ(window.outputView(), header());
    window.clearOutput();
    window.saveModel();
    EXPECT_TRUE(alerts().contains(msg::kSaveModelError, msg::kOutputEmpty));
}

TEST_F(ModelWindowFamilyTest, AFailedSaveKeepsTheEarlierFile) {
    // The disk is full.
    const auto file = root() / "report.txt";
    writeFile(file, "earlier report");
    Econometrics window(servicesFor(file.string()));
    window.displayOutputAndLog("a new report");
    platform::setWriteFailureForTesting([](const std::string&) { return std::optional<int>(ENOSPC); });
    window.saveModel();
    platform::setWriteFailureForTesting(nullptr);
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().title, msg::kSaveModelError);
    EXPECT_EQ(readFile(file), "earlier report");
}

TEST_F(ModelWindowFamilyTest, AReportThatIsNotUtf8IsNotShown) {
    const auto file = root() / "latin1.txt";
    writeFile(file, "caf\xE9");
    Econometrics window(servicesFor(file.string()));
    window.openSavedModel();
    EXPECT_TRUE(alerts().contains(msg::kEnterModelDataPath, fmt::sprintf(msg::kReadErrorEconometrics, msg::kNotUtf8)));
    EXPECT_TRUE(window.outputView().empty());
}
