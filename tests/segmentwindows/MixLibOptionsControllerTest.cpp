// The mixture-model options pane without its widgets: defaults, OK with its files, the run of the mixture
// library with its keys file and averages, and every way a set-up or a run can fail without losing what
// an earlier run left.

#include "SegmentWindowsFixture.h"

#include "platform/PropertyList.h"
#include "platform/StatusLine.h"
#include "segmentation/mixlib/MixLib.h"
#include "segmentwindows/Messages.h"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>

using namespace norvatek;
using ::testing::ElementsAre;

namespace {

namespace msg = segmentwinmsg;
using Json = nlohmann::ordered_json;

class MixLibOptionsControllerTest : public norvatek::testing::SegmentWindowsFixture {
protected:
    void SetUp() override {
        SegmentWindowsFixture::SetUp();
        pane = std::make_unique<DynamicSegmentationController>();
        pane->awakeFromNib();
        options.setClock([] { return kFifthOfMarch2014; });
        options.awakeFromNib();
    }
    void TearDown() override {
        platform::setResponsivenessHook({});
        pane.reset();
        SegmentWindowsFixture::TearDown();
    }
    // The sample dataset with Height, Weight and Income chosen.
    void chooseHeightWeightIncome() {
        loadSampleDataset();
        std::vector<std::size_t> rows;
        for (std::size_t r = 0; r < pane->browserRows().size(); ++r)
            for (const char* name : {"Height", "Weight", "Income"})
                if (pane->browserRows()[r] == name) rows.push_back(r);
        pane->setBrowserSelection(rows);
        pane->rowSelected();
    }
    // Default, then the cluster counts 2 and 3, then OK.
    void setUpTwoAndThreeClusters() {
        options.defaultOptions(true);
        options.clustersStepperDidChange(2);
        options.cluster1StepperDidChange(2);
        options.cluster2StepperDidChange(3);
        options.okOptions();
    }
    std::filesystem::path home() const { return platform::applicationHomeFolder(); }
    std::filesystem::path file(const char* name) const { return home() / name; }

    std::unique_ptr<DynamicSegmentationController> pane;
    MixLibOptionsController options;
};

TEST_F(MixLibOptionsControllerTest, StartShowsThePropertyListDefaultsWithRunOff) {
    EXPECT_THAT(options._keysIdentifiers,
                ElementsAre("Strategy", "Algorithm", "Stoppingrule", "General", "Spherical", "Diagonal", "Criterion"));
    EXPECT_EQ(options.numberClusterText, "1");
    EXPECT_EQ(options.strategy1InitType.titleOfSelectedItem(), "RANDOM");
    EXPECT_EQ(options.strategy1Algorithm1StopValue, "500");
    EXPECT_EQ(options.cluster2Text, "3");
    EXPECT_EQ(options.model1.titleOfSelectedItem(), "Gaussian_pk_Lk_C");
    EXPECT_TRUE(options.okButtonEnabled && options.defaultButtonEnabled);
    EXPECT_FALSE(options.runMixButtonEnabled);
    EXPECT_EQ(options.activeInputModels, options.defaultInputModels);
    // The browser's second column lists a choice list in case-insensitive order.
    options.browserSelectedKey = 4;
    EXPECT_THAT(options.browserColumn1(),
                ElementsAre("Gaussian_p_L_I", "Gaussian_p_Lk_I", "Gaussian_pk_L_I", "Gaussian_pk_Lk_I"));
}

TEST_F(MixLibOptionsControllerTest, DefaultThenOkWritesTheWorkedExampleAndTheDataFile) {
    chooseHeightWeightIncome();
    options.defaultOptions(true);
    options.okOptions();
    EXPECT_TRUE(alerts().contains(msg::kOptionsSet, msg::kOptionsSetText));
    EXPECT_TRUE(options.runMixButtonEnabled);

    const std::string data = (home() / "MixModel5-Mar-14.dat").string();
    EXPECT_EQ(readFile(file("modelData5-Mar-14.mxl")),
              "NbLines\n200\nPbDimension\n3\nNbNbCluster\n1\nListNbCluster\n5\n3\n4\nDataFile\n" + data +
                  "\nNbModel\n1\nListModel\nGaussian_pk_Lk_C\nNbCriterion\n1\nListCriterion\nBIC\nNbStrategy\n1\n"
                  "InitType\nRANDOM\nNbAlgorithm\n1\nAlgorithm\nEM\nStopRule\nNBITERATION_EPSILON\n"
                  "StopRuleValue\n500\n.000001\n");
    EXPECT_EQ(options._selectedModel, file("modelData5-Mar-14.mxl").string());
    // The snapshot holds the options dictionary.
    EXPECT_EQ(readPropertyList(file("modelData5-Mar-14.plist").string()), options.activeInputModels.get());
    EXPECT_EQ(options.activeInputModels["ListNbCluster"], Json::parse(R"(["5", "3", "4"])"));
    // The data file: one line per row, the chosen variables in browser order, CRLF.
    const std::string lines = readFile(data);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 200);
    EXPECT_EQ(lines.substr(0, lines.find('\n') + 1), "178.0 20.6 90.1\r\n");  // Height Income Weight of row 1
}

TEST_F(MixLibOptionsControllerTest, OkStoresOnlyTheListsAndCountsInUse) {
    chooseHeightWeightIncome();
    options.defaultOptions(true);
    options.numberModelsStepperDidChange(2);
    options.model2.selectItemWithTitle("Gaussian_pk_L_I");
    options.okOptions();
    EXPECT_EQ(options.activeInputModels["ListModel"], Json::parse(R"(["Gaussian_pk_Lk_C", "Gaussian_pk_L_I"])"));
    EXPECT_EQ(options.activeInputModels["ListCriterion"], Json::parse(R"(["BIC", "ICL"])"));  // one in use

    // An emptied model count leaves the stored models as they were.
    options.numberModelsText.clear();
    options.model1.selectItemWithTitle("Gaussian_p_L_C");
    options.okOptions();
    EXPECT_EQ(options.activeInputModels["NbModel"], "2");
    EXPECT_EQ(options.activeInputModels["ListModel"][0], "Gaussian_pk_Lk_C");

    // The second analysis kind empties the cluster count and opens the partition file.
    options.modelSelectionDidChange(1);
    EXPECT_EQ(options.numberClusterText, "");
    EXPECT_TRUE(options.partitionFile.enabled);
    options.modelSelectionDidChange(0);
    EXPECT_FALSE(options.partitionFile.enabled);

    // "Yes" in the cancel question shows the property-list defaults, not the choices of the last OK; a data
    // change does the same and keeps the options dictionary.
    alerts().scriptAnswer(0);
    options.cancelOptions();
    EXPECT_EQ(options.numberModelsText, "1");
    EXPECT_EQ(options.model2.titleOfSelectedItem(), "Gaussian_pk_Lk_I");
    options.numberCriteriaText = "2";
    loadSampleDataset();
    EXPECT_EQ(options.numberCriteriaText, "1");
    EXPECT_EQ(options.activeInputModels["NbModel"], "2");
    EXPECT_FALSE(options.runMixButtonEnabled);
}

// Each count's stepper shows the number its field shows, from the start and after every reload of the
// defaults: the stepper of "Cluster counts tried" stood at 0 beside a field showing 1.
TEST_F(MixLibOptionsControllerTest, EveryCountsStepperShowsTheNumberOfItsField) {
    const auto expectInStep = [this](const char* when) {
        for (const auto& count : MixLibOptionsController::countControls()) {
            const std::string& shown = options.board()[count.field].text;
            if (shown.empty()) continue;
            EXPECT_EQ(std::to_string(options.board()[count.stepper].value), shown) << when << ": " << count.field;
            EXPECT_EQ(std::to_string(options.*count.count), shown) << when << ": " << count.field;
        }
    };
    expectInStep("start");
    options.defaultOptions(true);
    expectInStep("Default");
    alerts().scriptAnswer(0);  // "Yes": drop the set-up
    options.cancelOptions();
    expectInStep("cancel");
    loadSampleDataset();
    expectInStep("data change");
}

// A number typed into a count's field is the count once the field is left, the stepper showing it too; one
// outside the count's range, or no whole number, is refused and the field shows the count again; a field
// emptied stays empty. OK takes a field that was typed into but not left, and writes the number it shows.
TEST_F(MixLibOptionsControllerTest, ATypedCountIsTheCountUsed) {
    chooseHeightWeightIncome();
    const struct {
        const char* field;
        const char* typed;
        bool taken;
        const char* shown;
    } cases[] = {
        {"cluster1Text", "3", true, "3"},        {"cluster1Text", " 7 ", true, "7"},
        {"cluster1Text", "60", false, "7"},      {"cluster1Text", "2.5", false, "7"},
        {"cluster1Text", "x", false, "7"},       {"numberClusterText", "0", false, "1"},
        {"numberClusterText", "4", false, "1"},  {"numberClusterText", "2", true, "2"},
        {"numberModelsText", "", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- \"" + c.typed + "\"");
        options.board()[c.field].text = c.typed;
        EXPECT_EQ(options.countFieldDidChange(c.field), c.taken);
        EXPECT_EQ(options.board()[c.field].text, c.shown);
    }
    EXPECT_EQ(options.modelGroup1, 7);
    EXPECT_EQ(options.cluster1Stepper, 7);
    EXPECT_EQ(options.clustersStepper, 2);
    EXPECT_THROW(options.countFieldDidChange("criteriaStepper"), InternalError);  // a stepper, not a field

    options.cluster2Text = "5";  // typed, the field not left
    options.okOptions();
    EXPECT_EQ(options.cluster2Stepper, 5);
    EXPECT_EQ(options.activeInputModels["ListNbCluster"], Json::parse(R"(["7", "5", "4"])"));
    EXPECT_NE(readFile(file("modelData5-Mar-14.mxl")).find("NbNbCluster\n2\nListNbCluster\n7\n5\n4\n"),
              std::string::npos);
}

// Set-ups that cannot give a keyword file say so, write nothing new and leave the run off.
TEST_F(MixLibOptionsControllerTest, RefusedSetUps) {
    // One variable: the preparation refuses and OK stops there.
    loadDataset("Observation,a,b\n1,2,3\n2,4,5\n");
    pane->setBrowserSelection({0});
    pane->rowSelected();
    const Json before = options.activeInputModels;
    options.okOptions();
    EXPECT_TRUE(alerts().contains(msg::kTooFewVariables, msg::kTooFewVariablesText));
    EXPECT_FALSE(alerts().contains(msg::kOptionsSet));
    EXPECT_EQ(options.activeInputModels.get(), before);
    EXPECT_FALSE(std::filesystem::exists(file("modelData5-Mar-14.mxl")));

    // A dataset without rows gives no data file.
    alerts().clear();
    loadDataset("Observation,a,b\n");
    options.okOptions();
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().title, msg::kLoadModellingData);
    EXPECT_EQ(alerts().last().informativeText, msg::kLoadModellingDataText);
    EXPECT_FALSE(options.runMixButtonEnabled);

    // A keyword file that cannot be written: one alert naming it, no success, the run off.
    alerts().clear();
    loadDataset("Observation,a,b\n1,2,3\n2,4,5\n");
    std::filesystem::create_directories(file("modelData5-Mar-14.mxl"));
    options.okOptions();
    ASSERT_TRUE(alerts().contains(msg::kWriteFailed));
    EXPECT_FALSE(alerts().contains(msg::kOptionsSet));
    EXPECT_FALSE(options.runMixButtonEnabled);
    EXPECT_TRUE(options._selectedModel.empty());
}

TEST_F(MixLibOptionsControllerTest, TheControlsAreTheBoardsAndAPathItsControlsOwnText) {
    BasicControlBoard<WindowControl>& board = options.board();
    EXPECT_EQ(&board["numberClusterText"].text, &options.numberClusterText);
    EXPECT_EQ(&board["strategy1InitType"], &options.strategy1InitType);
    EXPECT_EQ(&board["okButton"].enabled, &options.okButtonEnabled);
    EXPECT_EQ(board["choiceAnalysisMatrix"].selected, 0);
    EXPECT_THROW(board["numberClustersText"], InternalError);

    // A path is its control's text; an emptied field holds none.
    options.weightFile.path = "/data/weights.txt";
    EXPECT_EQ(board["weightFile"].text, "/data/weights.txt");
    board["initFile"].text.clear();
    EXPECT_EQ(options.initFile.heldPath(), std::nullopt);
    // A copy's path names the copy's own text, before and after an assignment.
    PathControl copy = options.weightFile;
    copy.path = "/elsewhere/weights.txt";
    EXPECT_EQ(options.weightFile.path, "/data/weights.txt");
    copy = options.initFile;
    copy.path = "/elsewhere/init.txt";
    EXPECT_EQ(copy.heldPath(), "/elsewhere/init.txt");
    EXPECT_EQ(options.initFile.heldPath(), std::nullopt);
}

class MixtureRunTest : public MixLibOptionsControllerTest {
protected:
    // A finished run on the sample dataset: its published tables.
    SegmentationResults runOnce() {
        options.mixModelRun();
        return MixLibOptionsController::results();
    }
};

TEST_F(MixtureRunTest, ARunAttachesSegmentsWritesTheKeysAndAveragesThem) {
    chooseHeightWeightIncome();
    setUpTwoAndThreeClusters();
    EXPECT_EQ(options.activeInputModels["ListNbCluster"], Json::parse(R"(["2", "3", "4"])"));
    alerts().clear();
    const SegmentationResults results = runOnce();
    EXPECT_TRUE(alerts().contains(msg::kRunning, msg::kRunningText));
    EXPECT_TRUE(alerts().contains(msg::kCompleted, msg::kCompletedText));
    EXPECT_EQ(platform::currentStatusMessage(), msg::kCompletedStatus);
    EXPECT_EQ(finishedPosts(), 1);

    // The keys file: the header, then every row with the label the library gave its line.
    ASSERT_TRUE(results.keys && results.averages);
    const std::string keys = readFile(file("MixModel5-Mar-14.keys"));
    EXPECT_EQ(keys.substr(0, keys.find('\n') + 1),
              "Observation Group Sex Age Height Weight Income Before After Time Status Visits Segment\r\n");
    EXPECT_EQ(results.keys->rowCount(), 200u);
    const std::string labels = readFile(file("ZoridGMBIClabel.txt"));
    std::istringstream labelLines(labels);
    for (std::size_t r = 0; r < 200; ++r) {
        int label = 0;
        labelLines >> label;
        ASSERT_EQ(*results.keys->value(r, kSegmentKey), std::to_string(label)) << r;
    }
    // One entry per segment: three averages, the share and the number; the shares add up to 1.
    double shares = 0.0;
    for (std::size_t k = 0; k < results.averages->size(); ++k) {
        ASSERT_EQ((*results.averages)[k].size(), 5u);
        EXPECT_EQ((*results.averages)[k][4], static_cast<double>(k + 1));
        shares += (*results.averages)[k][3];
    }
    EXPECT_NEAR(shares, 1.0, 1e-12);
}

TEST_F(MixtureRunTest, TheSeedOfARunIsWrittenWithItAndRepeatsIt) {
    chooseHeightWeightIncome();
    setUpTwoAndThreeClusters();
    runOnce();  // seeded from the clock
    const auto seedFile = file(MixLib::kSeedFileName);
    const std::string clockSeed = readFile(seedFile);
    ASSERT_FALSE(clockSeed.empty());
    const std::string keys = readFile(file("MixModel5-Mar-14.keys"));

    options.mixtureSeed = std::stoull(clockSeed);
    runOnce();
    EXPECT_EQ(readFile(seedFile), clockSeed);
    EXPECT_EQ(readFile(file("MixModel5-Mar-14.keys")), keys);
}

TEST_F(MixtureRunTest, FailuresKeepWhatTheLastRunLeft) {
    chooseHeightWeightIncome();
    setUpTwoAndThreeClusters();
    const SegmentationResults good = runOnce();
    const std::string keys = readFile(file("MixModel5-Mar-14.keys"));
    ASSERT_FALSE(keys.empty());

    // "Cancel" at the question: nothing runs, nothing changes.
    alerts().clear();
    alerts().scriptAnswer(1);
    options.mixModelRun();
    EXPECT_EQ(platform::currentStatusMessage(), msg::kCancelledStatus);
    EXPECT_EQ(MixLibOptionsController::getAverageSegments(), good.averages);
    EXPECT_EQ(finishedPosts(), 1);

    // The library fails (its data file is gone): its one alert, then the run's own; nothing of the good
    // run's results passes for this run's, and the keys file and tables stay.
    alerts().clear();
    std::filesystem::remove(file("MixModel5-Mar-14.dat"));
    options.mixModelRun();
    EXPECT_EQ(std::count_if(alerts().alerts().begin(), alerts().alerts().end(),
                            [](const auto& a) { return a.title == "General Mixed Model Error!"; }),
              1);
    EXPECT_TRUE(alerts().contains(msg::kSegmentationError, msg::kNoSegmentsText));
    EXPECT_FALSE(alerts().contains(msg::kCompleted));
    EXPECT_EQ(platform::currentStatusMessage(), msg::kFailedStatus);
    EXPECT_EQ(readFile(file("MixModel5-Mar-14.keys")), keys);
    EXPECT_EQ(MixLibOptionsController::getKeysDataSegments(), good.keys);
    EXPECT_EQ(MixLibOptionsController::getAverageSegments(), good.averages);
    EXPECT_EQ(finishedPosts(), 1);
}

TEST_F(MixtureRunTest, TheStopButtonEndsTheRunAndThePaneRunsAgain) {
    chooseHeightWeightIncome();
    setUpTwoAndThreeClusters();
    platform::setResponsivenessHook([] { platform::requestStop(); });
    options.mixModelRun();
    EXPECT_EQ(platform::currentStatusMessage(), msg::kStopped);
    EXPECT_FALSE(alerts().contains(msg::kSegmentationError));
    EXPECT_FALSE(alerts().contains(msg::kCompleted));
    EXPECT_EQ(MixLibOptionsController::getAverageSegments(), nullptr);
    EXPECT_FALSE(options.progressSegmentAnimating);

    platform::setResponsivenessHook({});
    options.mixModelRun();
    EXPECT_TRUE(alerts().contains(msg::kCompleted));
    EXPECT_NE(MixLibOptionsController::getAverageSegments(), nullptr);
}

}  // namespace
