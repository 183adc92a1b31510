// The transformation panel: option strings of each mode, the values a method gives (against R), the
// expression applied to the selected variables, each refusal with its alert and the dataset unchanged,
// and the offer to save the result.

#include "WorkspaceFixture.h"

#include "data/core/InstancesDataset.h"
#include "platform/NotificationCenter.h"
#include "platform/StatusLine.h"
#include "workspace/Notifications.h"
#include "workspace/TransformationMessages.h"
#include "workspace/TransformationPanel.h"

#include <cmath>
#include <functional>

using namespace norvatek;
namespace msg = transformmsg;
using Names = std::vector<std::string>;

namespace {

// The columns a..e, g (nominal "x", "y") of the fixture.
const double kColumns[5][6] = {{1, 2, 3, 4, 5, 6},
                               {2.5, 4, 4.5, 5, 7, 9.25},
                               {6, 5, 4, 3, 2, 1},
                               {1, 1, 2, 2, 3, 3},
                               {10, 0, 3, 8, 1, 6}};

// Each test gets a fresh six-row dataset, a workspace that receives it through the textModelData
// service, and a panel driven by setting its public controls and calling their handlers. Results
// are read back from the workspace's static accessor, not from the dataset built here.
class TransformationPanelTest : public norvatek::testing::WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        AttributeList columns;
        for (const char* name : {"a", "b", "c", "d", "e"}) columns.push_back(AttributeProperties::numeric(name));
        columns.push_back(AttributeProperties::nominal("g", {"x", "y"}));
        auto data = InstancesDataset::create("fixture", std::move(columns), 6);
        // Row r takes the r-th entry of each column, then a label index for g. Row 1 is therefore
        // 2, 4, 5, 1, 0 and label 1, "y". The values must be pushed in the order of the attribute
        // list.
        for (int r = 0; r < 6; ++r) {
            std::vector<double> values;
            for (const auto& column : kColumns) values.push_back(column[r]);
            values.push_back(r % 2);
            data->addOwned(Instance::make(1.0, std::move(values)));
        }
        WorkspaceServices services;
        services.textModelData = [data] { return data; };
        // The path is read when the service is called, so a test can set m_savePath after SetUp
        // and still steer the save.
        services.saveFile = [this]() -> std::optional<std::string> { return m_savePath; };
        m_workspace = std::make_unique<DynamicStatisticsController>(std::move(services));
        // The panel is built on a reference to the workspace, so the workspace must exist first
        // and go last.
        m_panel = std::make_unique<TransformationPanel>(*m_workspace);
        m_workspace->textDataLoaded();
        // Registered only after the first load, so m_posted starts at zero and counts what the
        // test itself causes.
        platform::NotificationCenter::defaultCenter().addObserver(
            this, notifications::kDataDidChange, [this](const platform::Notification&) { ++m_posted; });
        alerts().setDefaultAnswer(1);  // "No" to the save question
    }
    void TearDown() override {
        // The handler captures this fixture while the default centre is shared by the whole
        // process. Without the removal, a later post would call into a destroyed object.
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        m_panel.reset();
        m_workspace.reset();
        WorkspaceFixture::TearDown();
    }
    TransformationPanel& panel() { return *m_panel; }
    DynamicStatisticsController& workspace() { return *m_workspace; }
    // Fetched anew at each call because a run may put another dataset in place. A pointer kept
    // from before a run serves only for comparison.
    static std::shared_ptr<InstancesDataset> current() { return DynamicStatisticsController::getZoridInstances(); }
    // The column is looked up by name in the current dataset and the result is used unchecked, so
    // the name has to exist.
    static double value(long row, const char* name) {
        return current()->instance(row)->valueIndex(current()->attributeName(name)->index());
    }
    // Follows the user's steps in order: switch the mode on, let its handler run, then pick the
    // method. Both modes share one popup, so the name can be searched for only after the handler
    // has run. A name that isn't listed would select one past the last item.
    void methodMode(const std::string& method) {
        panel().transformButton.on = true;
        panel().transformationSelection();
        const auto& items = panel().transformationPopup.items;
        panel().transformationPopup.selected = std::find(items.begin(), items.end(), method) - items.begin();
        panel().selectTransformationMethod();
    }
    // The same steps for the discretization mode, but with no method handler to call after the
    // choice.
    void discretizeMode(const std::string& method) {
        panel().discretizeButton.on = true;
        panel().discretizationSelection();
        const auto& items = panel().transformationPopup.items;
        panel().transformationPopup.selected = std::find(items.begin(), items.end(), method) - items.begin();
    }

    int m_posted = 0;
    std::optional<std::string> m_savePath;

private:
    // Declared before the panel, so even without TearDown the panel would be destroyed first.
    std::unique_ptr<DynamicStatisticsController> m_workspace;
    std::unique_ptr<TransformationPanel> m_panel;
};

}  // namespace

TEST_F(TransformationPanelTest, StandardScoreOfTheSecondAndFifthAttributes) {
    methodMode("Standard Score");
    EXPECT_EQ(panel().expressionField.text, "(x-mean)/stddev:");
    ASSERT_TRUE(panel().runTransformationMethod({1, 4}));
    // The selected rows count from 0 and the option's range from 1, so rows 1 and 4 become "2,5".
    EXPECT_EQ(panel().lastOptions(), (Names{"-R 2,5", "-M (x-mean)/stddev:"}));
    // R: as.vector(scale(c(2.5, 4, 4.5, 5, 7, 9.25))) and scale(c(10, 0, 3, 8, 1, 6))
    const double b[] = {-1.19961002005552930, -0.57372653133090534, -0.36509870175603071,
                        -0.15647087218115602, 0.67804044611834269,  1.61686567920527868};
    const double e[] = {1.33892385400915681,  -1.17155837225801229, -0.41841370437786157,
                        0.83682740875572292, -0.92051014963129540, 0.33473096350228915};
    // The deviation divides by n - 1. For b the mean is 32.25 / 6 = 5.375 and the deviation
    // sqrt(28.71875 / 5) = 2.39661, so the first value is (2.5 - 5.375) / 2.39661 = -1.19961.
    for (long r = 0; r < 6; ++r) {
        EXPECT_NEAR(value(r, "b"), b[r], 1e-12);
        EXPECT_NEAR(value(r, "e"), e[r], 1e-12);
        // Compared exactly, because a column outside the range must not be recomputed at all.
        EXPECT_EQ(value(r, "a"), kColumns[0][r]);
    }
    // Two columns changed, yet the run posts a single notification.
    EXPECT_EQ(m_posted, 1);
    EXPECT_TRUE(alerts().contains(msg::kSaveQuestion, msg::kTransformed));
    // The panel is ready for the next run, the boxes off.
    EXPECT_FALSE(panel().transformButton.on);
    EXPECT_TRUE(panel().popupEnabled);
}

// Data kept as CSV cannot be transformed: the controls are off and the panel says why and what to do
// (the status line said "Ready" and nothing else).
TEST_F(TransformationPanelTest, TheControlsAreOffForCsvDataAndThePanelSaysWhy) {
    EXPECT_TRUE(panel().note.empty());
    const auto file = root() / "kept.csv";
    writeFile(file, "Observation,x\n1,2\n2,3\n");
    // Replaces the service on the live workspace. The path is captured by value, so the lambda
    // doesn't depend on this local.
    workspace().services().openFile = [file] {
        return OpenPanelResult{OpenPanelResult::Outcome::Chosen, file.string()};
    };
    alerts().setDefaultAnswer(0);  // the header's numbering
    workspace().readOwnCsv(DynamicStatisticsController::CsvSource::Chosen);
    // Fatal, because the control checks below mean nothing unless the CSV format was really taken.
    ASSERT_EQ(DynamicStatisticsController::getZoridFormat(), "CSV");
    EXPECT_FALSE(panel().popupEnabled);
    EXPECT_FALSE(panel().transformButton.enabled);
    EXPECT_EQ(panel().note, msg::kNeedsNativeData);
    // Loading the fixture's own data again brings the same panel back, with no need to build a new
    // one.
    workspace().textDataLoaded();
    EXPECT_TRUE(panel().popupEnabled);
    EXPECT_TRUE(panel().note.empty());
}

TEST_F(TransformationPanelTest, TheLogarithmOfZeroIsMissing) {
    methodMode("Log");
    ASSERT_TRUE(panel().runTransformationMethod({4}));
    EXPECT_TRUE(std::isnan(value(1, "e")));
    // The logarithm is to base 10: row 0 of e holds 10 and gives 1, while row 1 holds 0 and gives
    // the missing value.
    EXPECT_DOUBLE_EQ(value(0, "e"), 1.0);
}

TEST_F(TransformationPanelTest, AnExpressionChangesTheOthersAndWithTheInvertBoxTheSelectedOnly) {
    panel().transformButton.on = true;
    panel().transformationSelection();
    panel().expressionButton.on = true;
    panel().transformationExpression();
    // The blanks and the tab around the expression must not reach the option, which is expected as
    // "X*2".
    panel().expressionField.text = "  X*2 \t";
    // The range names the variables the expression leaves alone: without the invert box the others change.
    ASSERT_TRUE(panel().runTransformationMethod({0, 2}));
    EXPECT_EQ(panel().lastOptions(), (Names{"-R 1,3", "-E X*2"}));
    EXPECT_TRUE(alerts().contains(msg::kExpression, msg::kExpressionInfo));
    for (long r = 0; r < 6; ++r) {
        EXPECT_EQ(value(r, "a"), kColumns[0][r]);
        EXPECT_EQ(value(r, "c"), kColumns[2][r]);
        // In row 0, b goes from 2.5 to 5 while a stays 1 and c stays 6.
        EXPECT_EQ(value(r, "b"), 2 * kColumns[1][r]);
    }
    // With the invert box on ("-V"), the selected variable changes and the others stay.
    panel().expressionButton.on = true;
    // A finished run leaves the boxes off, so the expression mode is entered again before the
    // second run.
    panel().transformationExpression();
    panel().invertButton.on = true;
    panel().expressionField.text = "X+1";
    ASSERT_TRUE(panel().runTransformationMethod({0}));
    EXPECT_EQ(panel().lastOptions(), (Names{"-R 1", "-V", "-E X+1"}));
    EXPECT_EQ(value(0, "a"), kColumns[0][0] + 1);
    // Still the doubled value of the first run, 5 in row 0, so the second run worked on the first
    // one's output and left b alone.
    EXPECT_EQ(value(0, "b"), 2 * kColumns[1][0]);
}

TEST_F(TransformationPanelTest, DiscretizationOptions) {
    struct Case {
        const char* method;
        std::function<void(TransformationPanel&)> boxes;
        Names options;
    };
    // The boxes and the method each add their own flags, in a fixed order that the comparison
    // checks too. The invert box gives "-V", the binary box "-D", the Kononenko methods "-K" and
    // the Encode methods "-E".
    const Case cases[] = {
        {"MDL Fayyad", [](TransformationPanel&) {}, {"-R 2"}},
        {"MDL Fayyad Encode", [](TransformationPanel& p) { p.makeBinaryButton.on = true; }, {"-R 2", "-D", "-E"}},
        {"MDL Kononenko", [](TransformationPanel&) {}, {"-R 2", "-K"}},
        {"MDL Kononenko Encode", [](TransformationPanel& p) { p.invertButton.on = true; }, {"-R 2", "-V", "-K", "-E"}},
        {"Binning", [](TransformationPanel&) {}, {"-R 2", "-B 10", "-M -1"}},
        {"Binning",
         [](TransformationPanel& p) {
             // With both boxes on, "-F" and "-O" take the place of the default "-B 10" and "-M
             // -1".
             p.equalFrequencyButton.on = true;
             p.optimizeButton.on = true;
         },
         {"-R 2", "-F", "-O"}},
        {"Numeric to Nominal", [](TransformationPanel&) {}, {"-R 2"}},
    };
    for (const auto& k : cases) {
        discretizeMode(k.method);
        panel().dependentDiscretize.selected = 5;  // g, nominal
        k.boxes(panel());
        EXPECT_TRUE(panel().runTransformationMethod({1})) << k.method;
        EXPECT_EQ(panel().lastOptions(), k.options) << k.method;
        // Switched off by hand so that the "-V" of one case can't slip into the options of the
        // next.
        panel().invertButton.on = false;
    }
    // Every run worked on the output of the one before; "b" is nominal now.
    EXPECT_TRUE(current()->attributeName("b")->isNominal());
}

TEST_F(TransformationPanelTest, RefusalsLeaveTheDatasetAsItWas) {
    struct Case {
        const char* name;
        std::function<void(TransformationPanel&)> setUp;
        std::vector<std::size_t> rows;
        const char* title;
        const char* text;
    };
    // Each case leaves out or spoils one choice and names the alert expected for it. Row 6 in the
    // second case lies just past the six attributes, which are numbered 0 to 5.
    const Case cases[] = {
        {"no rows", [](TransformationPanel& p) { p.transformButton.on = true; }, {}, msg::kNoVariables,
         msg::kSelectVariables},
        {"the observation column alone", [](TransformationPanel& p) { p.transformButton.on = true; }, {6},
         msg::kNoVariables, msg::kSelectVariablesNotObservation},
        {"no mode", [](TransformationPanel&) {}, {0}, msg::kChoosingError, msg::kChoosingErrorInfo},
        {"a method mode without a method",
         [](TransformationPanel& p) {
             p.transformButton.on = true;
             p.transformationPopup.clear();
         },
         {0}, msg::kMethod, msg::kMethodInfo},
        {"binning without a dependent",
         [](TransformationPanel& p) {
             p.discretizeButton.on = true;
             p.discretizationSelection();
             p.transformationPopup.selected = 4;
             // An empty selection, as distinct from a wrong one: the next case selects a dependent
             // that exists but is numeric.
             p.dependentDiscretize.selected.reset();
         },
         {0}, msg::kDiscretizationError, msg::kNeedsDependent},
        {"a numeric dependent",
         [](TransformationPanel& p) {
             p.discretizeButton.on = true;
             p.discretizationSelection();
             // Index 2 is c, a numeric column. Only g, at index 5, is nominal.
             p.dependentDiscretize.selected = 2;
         },
         {0}, msg::kClassError, msg::kClassNominal},
    };
    // The later comparison is of pointers: the very same dataset object must still be current. The
    // class index is state inside that object, so it is kept and compared separately.
    const auto before = current();
    const long classIndex = before->classIndex();
    for (const auto& k : cases) {
        // The "no mode" case sets nothing itself, so no mode may be left over from the cases
        // before it, which switch the transform button on.
        panel().transformationMethod(true);
        // Cleared for each case because the first two expect the same title, and an earlier alert
        // could otherwise satisfy a later check.
        alerts().clear();
        k.setUp(panel());
        EXPECT_FALSE(panel().runTransformationMethod(k.rows)) << k.name;
        EXPECT_TRUE(alerts().contains(k.title, k.text)) << k.name;
        EXPECT_EQ(current(), before) << k.name;
        EXPECT_EQ(current()->classIndex(), classIndex) << k.name;
    }
    // No refusal may announce a data change, since nothing changed.
    EXPECT_EQ(m_posted, 0);
}

TEST_F(TransformationPanelTest, TheResultIsSavedWholeOrTheUserIsTold) {
    alerts().setDefaultAnswer(0);  // "Save Data"
    m_savePath = (root() / "out.zorid").string();
    methodMode("Squared");
    ASSERT_TRUE(panel().runTransformationMethod({0}));
    // The file must equal the dataset's whole text, so a partly written file would fail here.
    EXPECT_EQ(readFile(*m_savePath), current()->toString());
    EXPECT_EQ(platform::currentStatusMessage(), "Data saved to " + *m_savePath);

    // The folder doesn't exist, so the write has to fail.
    m_savePath = (root() / "no-such-folder" / "out.zorid").string();
    methodMode("Squared");
    // The run still returns true: a failed save is reported by its own alert and doesn't turn the
    // transformation into a refusal.
    ASSERT_TRUE(panel().runTransformationMethod({0}));
    EXPECT_TRUE(alerts().contains(msg::kSaveDataError));
}
