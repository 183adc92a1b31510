// The text-analytics panel without its window: the starting state, the switches between the word-vector
// check boxes, the workspace's dataset and variables, the table rows and the four variable choices.

#include "textwindows/TextWindowFixture.h"

#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "platform/NotificationCenter.h"
#include "platform/Resources.h"
#include "textwindows/Messages.h"
#include "workspace/DynamicStatisticsController.h"
#include "workspace/Notifications.h"

#include <gmock/gmock.h>

using namespace norvatek;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace {

// Exercises the panel controller through named controls, with datasets supplied either by a real
// workspace or directly through the static setClassModelData. Data reaches the panel by a
// notification or by loadData(), which refreshes the variable lists, the dependent pop-up and the
// table of text cells. A panel is built before the workspace in tests that use both, so it is
// already there when the workspace announces its dataset. Variable choices then narrow
// keyPathAttributes, and the table is rebuilt from the result with the Observation column in
// front.
class TextPanelTest : public norvatek::testing::TextWindowFixture {
protected:
    // Stands in for loading from the interface file: awakeFromNib is called by hand and puts the
    // controls into their starting state.
    std::unique_ptr<TextProcessController> panel() {
        auto controller = std::make_unique<TextProcessController>();
        controller->awakeFromNib();
        return controller;
    }
    // The workspace with resources/TestData.csv loaded, as at launch.
    std::unique_ptr<DynamicStatisticsController> launchedWorkspace() {
        WorkspaceServices services;
        services.getDBPath = [] { return platform::resourcePath("TestData", "csv"); };
        // The lambda reads m_chosen when the workspace asks for a file, not now, so the path may
        // be set after the workspace has been built.
        services.openFile = [this] { return OpenPanelResult{OpenPanelResult::Outcome::Chosen, m_chosen}; };
        auto workspace = std::make_unique<DynamicStatisticsController>(std::move(services));
        // Posted after construction, because the workspace has to be observing before it can react
        // to the launch.
        platform::NotificationCenter::defaultCenter().post(notifications::kApplicationDidLaunch);
        return workspace;
    }
    // The workspace with a small native dataset loaded: numbers, a nominal, a string and a missing value.
    std::unique_ptr<DynamicStatisticsController> nativeWorkspace() {
        auto workspace = launchedWorkspace();
        // The path must be in place before loadZoridFormat, which gets it through the openFile
        // service. The file's dataset then takes over from the one loaded at launch.
        m_chosen = (root() / "shop.zorid").string();
        writeFile(m_chosen, "@dataset shop\n@variable x numeric\n@variable colour {red,blue}\n"
                            "@variable note string\n@variable y numeric\n@data\n"
                            "1,red,'a',7\n3,blue,'b',8\n?,red,'c',9\n5,red,'a',10\n");
        workspace->loadZoridFormat();
        return workspace;
    }
    // Answer of the open panel. The service lambda reaches it through the fixture, so a workspace
    // must not outlive the test that made it.
    std::string m_chosen;
};

// A dataset of `numeric` numeric attributes named a0, a1, ... and a nominal class "label" last, with
// three rows (a missing value in the first cell of row 2).
std::shared_ptr<InstancesDataset> wideDataset(int numeric, const std::string& firstName = "a0") {
    // Cells are predictable: row r, column a holds r * 100 + a + 0.5, so row 1 of a3 is 103.5. At
    // least one numeric attribute is needed, because the missing value is written into the first
    // cell.
    AttributeList attributes;
    for (int a = 0; a < numeric; ++a)
        attributes.push_back(AttributeProperties::numeric(a == 0 ? firstName : "a" + std::to_string(a)));
    attributes.push_back(AttributeProperties::nominal("label", {"pos", "neg"}));
    auto dataset = InstancesDataset::create("wide", attributes);
    // Indexes start at 0, so the count of numeric attributes is also the index of the label that
    // follows them: with 3 numerics they take 0 to 2 and the label 3.
    dataset->setClassIndex(numeric);
    for (int r = 0; r < 3; ++r) {
        std::vector<double> values;
        for (int a = 0; a < numeric; ++a) values.push_back(r * 100 + a + 0.5);
        if (r == 2) values[0] = Instance::MISSING_VALUE;
        // Nominal cells store the index of their label: the rows get 0, 1, 0, that is pos, neg,
        // pos. It is added after the numeric cells to match the attribute order.
        values.push_back(r % 2);
        dataset->add(*Instance::make(1, values));
    }
    return dataset;
}

}  // namespace

TEST_F(TextPanelTest, StartsWithTheWordTokenizerFirstItemsAndNoLimit) {
    auto p = panel();
    EXPECT_EQ(p->control("tokenizerPopUp").selectedTitle(), "Word");
    for (const char* name : {"lossFunctionPopUp", "normalizationPopUp", "iterationsPopUp", "stemmerPopUp",
                             "textProcessingModel", "textToWordAnagramsModel"})
        EXPECT_EQ(p->control(name).selected, 0) << name;
    // These controls are off while no dataset is present; opening a folder is still possible, as
    // the check on directoryButton shows.
    for (const char* name : {"tokenizerPopUp", "lossFunctionPopUp", "textToWordAnagramsModel", "processTextButton",
                             "runClassifierButton", "saveFileButton", "openTextFileButton"})
        EXPECT_FALSE(p->control(name).enabled) << name;
    EXPECT_TRUE(p->control("directoryButton").enabled);
    EXPECT_EQ(p->control("validationMatrix").selected, 2);
    // The field holds a word in place of a number when there is no limit.
    EXPECT_EQ(p->control("maxSelectedAttributes").text, "All");
    EXPECT_THAT(p->control("characterSetField").items, Contains("UTF8"));
    EXPECT_THAT(p->control("textCloudViewModel").items, ElementsAre("Circular", "Helix", "Rectangular"));
    EXPECT_EQ(p->defaultCloudInit(), "YES");
}

TEST_F(TextPanelTest, AtMostOneOfTfAndIdfAndEitherTurnsCountsOn) {
    struct Case {
        bool tf, idf, counts;
        bool clickIdf;  // else the TF box was clicked
        bool tfAfter, idfAfter, countsAfter;
    };
    // The first three values are the boxes as they stand once the click has taken effect, so a
    // clicked box already shows its new state. In the first row IDF has just been turned on beside
    // TF: TF goes off and counts go on. In the last row TF has just been turned off and counts
    // stay on, so turning a transform off does not undo them.
    const Case cases[] = {
        {true, true, false, true, false, true, true},     // IDF on while TF on
        {false, false, false, false, false, false, false},  // IDF turned off: nothing else changes
        {true, true, false, false, true, false, true},    // TF on while IDF on
        {false, false, true, true, false, false, true},
    };
    for (const auto& c : cases) {
        auto p = panel();
        p->control("TFTransformButton").on = c.tf;
        p->control("IDFTransformButton").on = c.idf;
        p->control("wordCountButton").on = c.counts;
        c.clickIdf ? p->wordIDFTransformSelection() : p->wordTFTransformSelection();
        EXPECT_EQ(p->control("TFTransformButton").on, c.tfAfter);
        EXPECT_EQ(p->control("IDFTransformButton").on, c.idfAfter);
        EXPECT_EQ(p->control("wordCountButton").on, c.countsAfter);
    }
}

TEST_F(TextPanelTest, DoneResetsThePanelWhateverTheAnswer) {
    // The question is asked, but both answers must lead to the same reset.
    for (int answer : {0, 1}) {
        auto p = panel();
        bool hidden = false;
        p->services().hideWindow = [&] { hidden = true; };
        p->control("tokenizerPopUp").selected = 0;
        // Moved away from "All", so the reset is visible.
        p->control("maxSelectedAttributes").text = "12";
        alerts().scriptAnswer(answer);
        p->done();
        EXPECT_TRUE(alerts().contains(textwindow::kDismissTitle, textwindow::kDismissText));
        EXPECT_EQ(p->control("tokenizerPopUp").selectedTitle(), "Word");
        EXPECT_EQ(p->control("maxSelectedAttributes").text, "All");
        EXPECT_FALSE(hidden) << "the panel lives in the main window, which must stay open";
    }
}

TEST_F(TextPanelTest, TheWorkspacesDatasetFillsTheVariablesWithoutTheDependent) {
    auto p = panel();
    auto workspace = launchedWorkspace();
    const auto keys = *DynamicStatisticsController::getKeyVariables();
    // The third key is chosen as dependent below, so a shorter list would be indexed out of range.
    ASSERT_GE(keys.size(), 3u);
    EXPECT_EQ(p->allVariableNames(), keys);
    EXPECT_EQ(p->control("dependentVariablePopUp").items, keys);
    // Read from the pop-up rather than written out, so the test does not depend on which variable
    // the panel preselects.
    const std::string dependent = p->control("dependentVariablePopUp").selectedTitle();
    EXPECT_THAT(p->keyPathAttributes(), Not(Contains(dependent)));
    EXPECT_EQ(p->keyPathAttributes().size(), keys.size() - 1);
    EXPECT_EQ(p->browserSelection().size(), keys.size() - 1);
    EXPECT_TRUE(p->control("dependentVariablePopUp").enabled);

    // Another dependent: exactly that variable leaves the chosen ones.
    p->control("dependentVariablePopUp").selected = 2;
    // Changing the index does nothing by itself; this handler rebuilds the chosen variables from
    // the full list. That is why the size stays one below the full count: removing from the
    // previous choice would leave it two below, with the former dependent lost.
    p->selectDependent();
    EXPECT_THAT(p->keyPathAttributes(), Not(Contains(keys[2])));
    EXPECT_THAT(p->keyPathAttributes(), Contains(keys[0]));
    EXPECT_EQ(p->keyPathAttributes().size(), keys.size() - 1);

    // A second notification replaces the lists and the pop-up as a whole.
    platform::NotificationCenter::defaultCenter().post(textwindow::kDataDidChange);
    // Appending to the old items would show every key twice here.
    EXPECT_EQ(p->control("dependentVariablePopUp").items, keys);
    EXPECT_THAT(p->keyPathAttributes(), Not(Contains(p->control("dependentVariablePopUp").selectedTitle())));
}

TEST_F(TextPanelTest, TheTextDatasetShowsThirtyColumnsAndTheObservationColumn) {
    // Set before the post, since the notification makes the panel read this shared dataset.
    TextProcessController::setClassModelData(wideDataset(44));
    auto p = panel();
    platform::NotificationCenter::defaultCenter().post(textwindow::kBigDataDidChange);
    const auto& table = *p->modelData();
    // There are 45 attributes, 44 numeric and the label. The table takes 30 of them and adds
    // Observation, giving 31, while the variable list is not cut.
    ASSERT_EQ(table.columnCount(), 31u);
    EXPECT_EQ(table.keys().front(), "Observation");
    EXPECT_EQ(table.rowCount(), 3u);
    EXPECT_EQ(p->keyPathAttributes().size(), 45u) << "the variable list keeps every attribute";
    // With no such attribute in the data, the column holds row numbers counted from 0.
    EXPECT_EQ(*table.value(1, "Observation"), "1");
    EXPECT_EQ(*table.value(1, "a3"), "103.5");
    // The missing first cell of row 2 is shown as this text, not as an empty cell.
    EXPECT_EQ(*table.value(2, "a0"), "nan");
    EXPECT_EQ(p->modelDataPath(), std::optional<std::string>("Instances"));
    EXPECT_TRUE(p->control("textProcessingModel").enabled);
    EXPECT_FALSE(p->control("textToWordAnagramsModel").enabled);
}

TEST_F(TextPanelTest, AnObservationAttributeInAnyCaseFillsTheObservationColumn) {
    for (const char* name : {"observation", "OBSERVATION", "Observation"}) {
        TextProcessController::setClassModelData(wideDataset(3, name));
        auto p = panel();
        p->loadData();
        const auto& table = *p->modelData();
        // Three numeric attributes and the label make four. A fifth column would mean that
        // Observation had been added beside the attribute of that name.
        EXPECT_EQ(table.columnCount(), 4u) << name;
        EXPECT_EQ(table.keys().front(), "Observation");
        // Row 0 would read "0" if the cells were numbered; 0 * 100 + 0 + 0.5 gives the attribute's
        // value.
        EXPECT_EQ(*table.value(0, "Observation"), "0.5") << "the attribute's own values, not row numbers";
    }
}

TEST_F(TextPanelTest, NominalCellsShowTheirLabels) {
    TextProcessController::setClassModelData(wideDataset(2));
    auto p = panel();
    p->loadData();
    EXPECT_EQ(*p->modelData()->value(0, "label"), "pos");
    EXPECT_EQ(*p->modelData()->value(1, "label"), "neg");
}

TEST_F(TextPanelTest, VariableChoicesKeepTheClassAndRefuseWithoutChangingTheChoice) {
    auto p = panel();
    auto workspace = nativeWorkspace();
    ASSERT_TRUE(p->m_Instances());
    const auto all = p->allVariableNames();
    // The file declares four variables; Observation joins them at the end of the list on loading.
    ASSERT_EQ(all, (std::vector<std::string>{"x", "colour", "note", "y", "Observation"}));
    // Kept for comparison: a refusal has to leave this list exactly as it was.
    const auto chosen = p->keyPathAttributes();

    // Fewer than two selected variables: refused, the choice kept.
    p->control("selectVariableMatrix").selected = 1;
    p->setBrowserSelection({"colour"});
    p->refreshTable();
    EXPECT_TRUE(alerts().contains(textwindow::kOnlyOneVariableTitle, textwindow::kOnlyOneVariableText));
    EXPECT_EQ(p->keyPathAttributes(), chosen);

    // A pattern that matches nothing: refused, the choice kept.
    p->control("variablePatternField").text = "no such name";
    p->selectPattern();
    EXPECT_TRUE(alerts().contains(textwindow::kMissingPatternTitle, textwindow::kMissingPatternText));
    EXPECT_EQ(p->keyPathAttributes(), chosen);

    // Two selected variables: those alone, with labels in the nominal and string cells.
    p->setBrowserSelection({"colour", "note"});
    p->refreshTable();
    EXPECT_THAT(p->keyPathAttributes(), ElementsAre("colour", "note"));
    const auto& table = *p->modelData();
    EXPECT_THAT(table.keys(), ElementsAre("Observation", "colour", "note"));
    // Column 0 is Observation, so the chosen variables start at column 1.
    EXPECT_THAT(table.column(1), ElementsAre("red", "blue", "red", "red"));
    EXPECT_THAT(table.column(2), ElementsAre("'a'", "'b'", "'c'", "'a'"));  // as the loader stores them
    EXPECT_THAT(table.column(0), ElementsAre("0", "1", "2", "3"));

    // All but the selected ones; the class variable stays in the table when the user leaves it out.
    p->m_Instances()->setClassIndex(3);
    p->control("selectVariableMatrix").selected = 2;
    p->setBrowserSelection({"y", "note"});
    p->refreshTable();
    // Leaving out y and note gives x, colour and Observation; y is then put back at the end
    // because it is the class.
    EXPECT_THAT(p->keyPathAttributes(), ElementsAre("x", "colour", "Observation", "y"));
    // The table is fetched again after the refresh instead of reusing the earlier reference.
    // Observation moves to the front here whatever its place in the chosen list.
    EXPECT_THAT(p->modelData()->keys(), ElementsAre("Observation", "x", "colour", "y"));
    EXPECT_THAT(p->modelData()->column(1), ElementsAre("1", "3", "nan", "5"));

    // A pattern keeps the names that contain it (and the class).
    p->control("variablePatternField").text = "o";
    // The letter occurs in colour, note and the last syllable of Observation, but not in x or y.
    p->selectPattern();
    EXPECT_THAT(p->keyPathAttributes(), ElementsAre("colour", "note", "Observation"));
    // Here the class is added to the table's list alone. The chosen list above stays without y,
    // unlike after the exclusion, so the two lists must not be taken as equal.
    EXPECT_THAT(p->keyPathAttributesTable(), ElementsAre("colour", "note", "Observation", "y"));
}
