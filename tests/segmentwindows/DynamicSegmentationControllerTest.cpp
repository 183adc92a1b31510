// The segmentation pane without its widgets: the variable browser follows the current dataset, the
// variable-list choices narrow it, the set-up opens one options section, and a data load empties the
// working folder.

#include "SegmentWindowsFixture.h"

#include "platform/Errors.h"
#include "segmentwindows/Messages.h"

#include <gmock/gmock.h>

using namespace norvatek;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

namespace msg = segmentwinmsg;

// Each test drives a pane through the calls its controls would make, then reads back rows, flags
// and alerts. The pane must be awakened before a dataset is loaded; every test that loads data
// keeps that order.
class DynamicSegmentationControllerTest : public norvatek::testing::SegmentWindowsFixture {
protected:
    // Read through a static function, so the choice belongs to the class and not to one pane; that
    // is why no pane is passed in here, unlike in select().
    std::vector<std::string> chosen() const { return DynamicSegmentationController::chosenSegmentVariables(); }
    // Selects the browser rows of these titles, as a click would, and tells the pane.
    void select(DynamicSegmentationController& pane, const std::vector<std::string>& titles) {
        // Row numbers are collected in the order of the titles. With the rows Age, Income, Spend,
        // the titles {"Income", "Spend"} give {1, 2}. A title that matches no row adds nothing and
        // raises no error, so a misspelt one shows up only as a smaller selection.
        std::vector<std::size_t> rows;
        for (const auto& title : titles)
            for (std::size_t r = 0; r < pane.browserRows().size(); ++r)
                if (pane.browserRows()[r] == title) rows.push_back(r);
        // The selection has to be in place before rowSelected(), which takes no argument and so
        // can only work from what the pane already holds.
        pane.setBrowserSelection(rows);
        pane.rowSelected();
    }
};

TEST_F(DynamicSegmentationControllerTest, BeforeAnyDataTheBrowserOffersTheCompanyKeys) {
    DynamicSegmentationController pane;
    EXPECT_EQ(DynamicSegmentationController::getModelData(), nullptr);  // not awakened yet
    pane.awakeFromNib();
    // An ASSERT, because the next line dereferences the pointer and a null would crash the test
    // program instead of failing this test.
    ASSERT_NE(DynamicSegmentationController::getModelData(), nullptr);
    EXPECT_EQ(DynamicSegmentationController::getModelData()->rowCount(), 0u);
    // The nine keys in case-insensitive order, "identifier" left out.
    EXPECT_THAT(pane.browserRows(),
                ElementsAre("ltDebtEqtyPct", "marketCap", "name", "returnEqty5Yr", "returnEqtyCurrYear",
                            "revenueIncomeGrowth5Yr", "stockSegment", "totDebtEqtyPct"));
    EXPECT_FALSE(pane.setupModelButtonEnabled());
    EXPECT_FALSE(pane.preferencesSectionEnabled());
    EXPECT_FALSE(pane.mixModelSectionEnabled());
    // Nothing loaded, nothing chosen: the question, then an empty list.
    EXPECT_TRUE(DynamicSegmentationController::getSegmentVariables().empty());
    // The question is raised by the getSegmentVariables() call just above, so this check has to
    // come after it.
    EXPECT_TRUE(alerts().contains(msg::kNoVariablesSelected, msg::kNoVariablesSelectedText));
}

TEST_F(DynamicSegmentationControllerTest, TheControlsAreTheBoardsAndTheResultControlsSwitchTogether) {
    DynamicSegmentationController pane;
    BasicControlBoard<WindowControl>& board = pane.board();
    // Comparing addresses shows that the board hands out the pane's own control and not a copy;
    // otherwise the enabled flags read through the board below would prove nothing about the pane.
    EXPECT_EQ(&board["segmentSelectButton"], &pane.segmentSelectButton());
    // An unknown name throws; it does not quietly create an entry as operator[] of std::map would.
    EXPECT_THROW(board["segmentSelectPopUp"], InternalError);
    pane.awakeFromNib();
    for (const char* name : {"mixModelRefreshButton", "variablesPopup1", "variablesPopup2", "segmentSelectButton"})
        EXPECT_FALSE(board[name].enabled) << name;
    pane.segmentationFinished();
    EXPECT_TRUE(pane.resultControlsEnabled());
    // The refresh button is in the first list only, so nothing is claimed here about its state
    // after a finished segmentation.
    for (const char* name : {"variablesPopup1", "variablesPopup2", "segmentSelectButton"})
        EXPECT_TRUE(board[name].enabled) << name;
}

// The browser after a load and after each variable-list choice.
TEST_F(DynamicSegmentationControllerTest, VariableListCases) {
    struct Case {
        const char* name;
        const char* csv;
        std::vector<std::string> selectBefore;  // empty: keep the selection of the load
        int choice;                              // -1: no choice made
        std::vector<std::string> rows;
        std::vector<std::string> chosen;
    };
    const Case cases[] = {
        // The workspace's reader capitalizes the header's names word by word.
        {"a load lists and chooses every variable in sorted order", "Observation,income,Age,spend\n1,2,3,4\n",
         {}, -1, {"Age", "Income", "Spend"}, {"Age", "Income", "Spend"}},
        {"observation and identifier columns in any case are never shown",
         "Observation,IDENTIFIER,zeta,Alpha\n1,2,3,4\n", {}, -1, {"Alpha", "Zeta"}, {"Alpha", "Zeta"}},
        {"choice 0 restores all variables", "Observation,income,Age,spend\n1,2,3,4\n", {"Age"}, 0,
         {"Age", "Income", "Spend"}, {"Age", "Income", "Spend"}},
        {"choice 1 clears the choice", "Observation,income,Age,spend\n1,2,3,4\n", {}, 1,
         {"Age", "Income", "Spend"}, {}},
        {"choice 2 drops the selected variables and chooses the rest",
         "Observation,income,Age,spend\n1,2,3,4\n", {"Income"}, 2, {"Age", "Spend"}, {"Age", "Spend"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own pane, but the alerts belong to the fixture and are not cleared
        // in between, so the check for no alerts also covers the cases before.
        DynamicSegmentationController pane;
        pane.awakeFromNib();
        loadDataset(c.csv);
        // An empty list must skip the call: select() would otherwise set an empty selection over
        // the one the load made.
        if (!c.selectBefore.empty()) select(pane, c.selectBefore);
        // Selection first, then the choice, since choice 2 acts on the selected rows: with Income
        // selected, Age and Spend remain.
        if (c.choice >= 0) pane.refreshTable(c.choice);
        EXPECT_THAT(pane.browserRows(), ElementsAreArray(c.rows));
        EXPECT_THAT(chosen(), ElementsAreArray(c.chosen));
        EXPECT_TRUE(alerts().empty());
    }
}

// Names a dataset keeps as they stand (read by other loaders) are sorted without regard to case (English).
TEST_F(DynamicSegmentationControllerTest, BrowserOrderIgnoresCase) {
    // Plain byte order would put the capitals first and give Age, Zeta, alpha, income, spend.
    std::vector<std::string> names{"spend", "Zeta", "income", "Age", "alpha"};
    sortLocalizedCaseInsensitive(names);
    EXPECT_THAT(names, ElementsAre("Age", "alpha", "income", "spend", "Zeta"));
}

TEST_F(DynamicSegmentationControllerTest, WithNothingChosenTheVariablesOfTheLastLoadAreUsedAfterTheQuestion) {
    DynamicSegmentationController pane;
    pane.awakeFromNib();
    loadDataset("Observation,income,Age,spend\n1,2,3,4\n");
    EXPECT_THAT(DynamicSegmentationController::getSegmentVariables(), ElementsAre("Age", "Income", "Spend"));
    EXPECT_TRUE(alerts().empty());

    // The load left every variable selected, which is why this choice removes all three rows.
    pane.refreshTable(2);  // drops all three: nothing is left to choose
    EXPECT_TRUE(pane.browserRows().empty());
    pane.refreshTable(1);
    // The browser is empty by now, so these names must come from what the load recorded, which
    // dropping rows does not touch.
    EXPECT_THAT(DynamicSegmentationController::getSegmentVariables(), ElementsAre("Age", "Income", "Spend"));
    // Exactly one alert covers both choices and the read together. ASSERT guards last(), which
    // needs an alert to return.
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().title, msg::kNoVariablesSelected);
    pane.refreshTable(0);  // all of them come back
    EXPECT_THAT(pane.browserRows(), ElementsAre("Age", "Income", "Spend"));
}

TEST_F(DynamicSegmentationControllerTest, SetupOpensOnlyTheSectionOfTheChosenModel) {
    DynamicSegmentationController pane;
    pane.awakeFromNib();
    loadDataset("Observation,income,Age,spend\n1,2,3,4\n");
    EXPECT_TRUE(pane.setupModelButtonEnabled());
    EXPECT_FALSE(pane.preferencesSectionEnabled() || pane.mixModelSectionEnabled());

    select(pane, {"Income", "Spend"});
    // The model index is set before setupModel(), which takes no argument: 1 opens the General
    // Mixture section, 0 the Finite Mixture Gaussian one.
    pane.setModelSelection(1);
    pane.setupModel();
    EXPECT_TRUE(pane.mixModelSectionEnabled());
    EXPECT_FALSE(pane.preferencesSectionEnabled());
    EXPECT_THAT(chosen(), ElementsAre("Income", "Spend"));
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().title, "Setting up Preferences for Mixture Segmentation Model. ");
    EXPECT_EQ(alerts().last().informativeText,
              "You chose segmentation with General Mixture Model. Setup options for the model first, in the "
              "General Mixture Model section, before running the model.\n After setting up options, click OK "
              "button.\n To run the model click on the Run Model button for the selected model");

    // The same pane is used with no load in between, so this shows that opening one section closes
    // the other.
    pane.setModelSelection(0);
    pane.setupModel();
    EXPECT_TRUE(pane.preferencesSectionEnabled());
    EXPECT_FALSE(pane.mixModelSectionEnabled());
    EXPECT_EQ(alerts().last().informativeText,
              "You chose segmentation with Finite Mixture Gaussian Model. \nSetup options for the model first, in "
              "the Finite Mixture Gaussian Model section, before running the model.\n After setting up options, "
              "click OK button.\n To run the model click on the Run Model button for the selected model");

    // A new dataset closes both sections again.
    loadDataset("Observation,a,b\n1,2,3\n");
    EXPECT_FALSE(pane.preferencesSectionEnabled() || pane.mixModelSectionEnabled());
}

TEST_F(DynamicSegmentationControllerTest, ADataLoadEmptiesTheWorkingFolder) {
    DynamicSegmentationController pane;
    pane.awakeFromNib();
    writeFile(caches() / "zoridFMStandardOutput.out", "report");
    // A file inside a subfolder makes the folder non-empty, so clearing has to go below the top
    // level.
    writeFile(caches() / "BayesianFolder" / "report.txt", "nested");
    loadDataset("Observation,a,b\n1,2,3\n");
    // is_empty() throws for a path that does not exist, so the folder itself has to survive the
    // clearing.
    EXPECT_TRUE(std::filesystem::is_empty(caches()));
    EXPECT_TRUE(alerts().empty());
}

TEST_F(DynamicSegmentationControllerTest, ADataLoadRemovesLinksInTheWorkingFolderWithoutFollowingThem) {
    namespace fs = std::filesystem;
    DynamicSegmentationController pane;
    pane.awakeFromNib();
    // The target lies outside the working folder, so its loss could only come from following a
    // link.
    writeFile(root() / "elsewhere" / "precious.txt", "kept");
    fs::create_directories(caches());
    fs::create_directory_symlink(root() / "elsewhere", caches() / "BayesianFolder");
    fs::create_directories(caches() / "run");
    // A link inside a real subfolder tests the descent itself, where the link above tests only the
    // top level.
    fs::create_directory_symlink(root() / "elsewhere", caches() / "run" / "inner");
    fs::create_symlink(root() / "elsewhere" / "precious.txt", caches() / "file-link");
    loadDataset("Observation,a,b\n1,2,3\n");
    // A link counts as an entry even when its target is gone, so one left behind would fail here.
    EXPECT_TRUE(fs::is_empty(caches()));
    EXPECT_EQ(readFile(root() / "elsewhere" / "precious.txt"), "kept");
    EXPECT_TRUE(alerts().empty());
}

}  // namespace
