// The finite-mixture preferences without their widgets: the seven validations of OK, what a successful
// OK stores and how the engine's set-up reads it, the cancel and failure questions, the control states
// of each analysis, the tabs, the steppers and the input-file choice.

#include "SegmentWindowsFixture.h"

#include "platform/Errors.h"
#include "segmentation/finitemixture/FiniteMixTestSupport.h"
#include "segmentwindows/Messages.h"
#include "segmentwindows/PreferenceController.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <functional>
#include <map>

using namespace norvatek;
using ::testing::ElementsAre;

namespace {

namespace msg = segmentwinmsg;

// Drives the pane as an analyst would, without widgets: a test sets the controls' fields, calls
// the action and reads back the record, the buttons and the alerts. Simple tests use the member
// prefs, while tables of cases build a pane per row with paneFor, so that a refusal or a stored
// value in one row cannot affect the next. The alert recorder and the temporary folder come from
// the base fixture and are shared by the panes of a test, which is why rows clear the alerts
// themselves.
class PreferenceControllerTest : public norvatek::testing::SegmentWindowsFixture {
protected:
    void SetUp() override {
        SegmentWindowsFixture::SetUp();
        prefs.awakeFromNib();
        // A dataset of 10 entities and 3 variables.
        prefs.entitiesText.text = "10";
        prefs.variablesText.text = "3";
        // One line is enough here, since the pane accepts this file for analyses that expect a
        // whole model. The test that goes on to the engine overwrites it with real content at the
        // same path.
        inputPath = (root() / "model.txt").string();
        writeFile(inputPath, "0 0 0\n");
        // Drops whatever the start-up raised, so that a test counts its own alerts from zero.
        alerts().clear();
    }
    // A pane of its own for one case of a table, at its defaults, with 10 entities and 3 variables.
    std::unique_ptr<PreferenceController> freshPane() {
        auto pane = std::make_unique<PreferenceController>();
        pane->awakeFromNib();
        pane->entitiesText.text = "10";
        pane->variablesText.text = "3";
        return pane;
    }
    // A fresh pane with the analysis chosen and the files it may need given.
    std::unique_ptr<PreferenceController> paneFor(int analysis) {
        // The files are given after the choice, so whatever the choice does to the controls, these
        // two values are in place when OK is called.
        auto pane = freshPane();
        choose(*pane, analysis);
        giveFiles(*pane);
        return pane;
    }
    // Selects the analysis as the analyst's click does.
    static void choose(PreferenceController& p, int analysis) {
        // Assigning the selection does not run the action, so modelSelection has to be called
        // after it to bring the other controls in line with the analysis.
        p.setupMatrix.selected = analysis;
        p.modelSelection();
    }
    void choose(int analysis) { choose(prefs, analysis); }
    // The output file and the input file an analysis needs.
    void giveFiles(PreferenceController& p) const {
        p.outputFile.text = "results.out";
        p.inputFile.path = inputPath;
    }
    static bool succeeded(const PreferenceController& p) {
        // Success shows in three places at once: no error flag, Run enabled and OK disabled. A
        // refusal leaves the buttons the other way round, so checking one of them alone would say
        // less.
        return !p.errorFlag && p.runPreferencesButton.enabled && !p.okButton.enabled;
    }

    PreferenceController prefs;
    std::string inputPath;
};

using Edit = std::function<void(PreferenceController&)>;

TEST_F(PreferenceControllerTest, DefaultsAndTheRecordAtStart) {
    // The static accessor must return this very pane, so addresses are compared and not contents.
    EXPECT_EQ(PreferenceController::getFiniteMixturePreferences(), &prefs);
    // The record already agrees with the controls before a first OK: analysis 2 is the selected
    // row and ng0 is the 3 shown in the text field.
    EXPECT_EQ(prefs.analysisModel, 2);
    EXPECT_EQ(prefs.setupMatrix.selected, 2);
    EXPECT_EQ(prefs.covariance, 2);
    EXPECT_EQ(prefs.initialInt, 3);
    EXPECT_EQ(prefs.estimationMethod, 3);
    EXPECT_EQ(prefs.ng0, 3);
    EXPECT_EQ(prefs.fixedText.text, "3");
    EXPECT_EQ(prefs.kmeansText.text, "10");
    EXPECT_EQ(prefs.bootstrapKMText.text, "10");
    EXPECT_EQ(prefs.pctDataText.text, "67");
    EXPECT_EQ(prefs.pctDataGroupingText.text, "67");
    EXPECT_EQ(prefs.pctDataGroupingStepper.value, 67);
    EXPECT_EQ(prefs.variableSubset, 2);
    EXPECT_TRUE(prefs.okButton.enabled && prefs.cancelButton.enabled);
    // Joined with "or" under EXPECT_FALSE, so both buttons have to be disabled. Default becomes
    // available after an OK or a cancel, Run after a successful OK.
    EXPECT_FALSE(prefs.defaultButton.enabled || prefs.runPreferencesButton.enabled);
    EXPECT_FALSE(prefs.searchMaxText.enabled);
}

TEST_F(PreferenceControllerTest, TheSevenValidationsRefuseWithTheirAlerts) {
    // One refusal: the analysis, the edit that breaks an otherwise acceptable pane, the exact
    // alert and, where it matters, what the record holds afterwards. A null kept means that the
    // record is not looked at.
    struct Case {
        const char* name;
        int analysis;
        Edit edit;
        const char* message;
        const char* informative;
        std::vector<std::string> buttons;
        std::function<bool(const PreferenceController&)> kept;  // fields set before the refusal, or kept
    };
    // The position in this list is the answer's index: 0 is Cancel and 1 is Retry.
    const std::vector<std::string> retry = {"Cancel", "Retry"};
    const auto noCovariance = [](PreferenceController& p) { p.covarianceMatrix.selected.reset(); };
    // The rows also fix the order of the checks. Where a pane breaks two rules, the expected alert
    // belongs to the one tested first, so reordering the validations changes which row fails.
    const Case cases[] = {
        {"simulation: g equal to the entities", 0, [](auto& p) { p.fixedStepperDidChange(10); },
         msg::kCheckVariablesEntitiesComponents, msg::kEntitiesAboveComponents, retry,
         [](auto& p) { return p.ng0 == 10; }},
        {"simulation: g = entities - 1 passes the count, no output file", 0,
         [](auto& p) {
             // With 10 entities the count check passes at 9, because g has to be below the
             // entities, and the missing output file is reported instead. The row above stops at
             // the count with g = 10.
             p.fixedStepperDidChange(9);
             p.outputFile.text.clear();
         },
         msg::kEnterOutputFile, msg::kSeeOutputOptionsTab, retry, [](auto& p) { return p.ng0 == 9; }},
        {"simulation: no input file", 0, [](auto& p) { p.inputFile.path.reset(); },
         msg::kEnterSimulationInput, msg::kSeeOutputOptionsTab, retry, nullptr},
        {"simulation: no seed", 0, [](auto& p) { p.seedYCombobox.selected.reset(); }, msg::kEnterSeeds,
         msg::kSeeStartingMethodsTab, retry, [](auto& p) { return p.seedX == 1971 && p.seedY == 0; }},
        {"bootstrap: neither box", 1, [](auto&) {}, msg::kSelectBootstrapOrError,
         msg::kSelectBootstrapOrErrorText, retry, nullptr},
        {"bootstrap: g to test not below the variables", 1,
         [](auto& p) {
             // The 3 to test equals the number of variables and is refused. No covariance has been
             // chosen either, so this row also shows that the count is checked before the
             // covariance.
             p.bootstrapCheckbox.on = true;
             p.bootstrapGValueStepperDidChange(3);
         },
         msg::kCheckVariablesEntities, msg::kSelectDifferentDataSet, retry, nullptr},
        {"bootstrap: no covariance", 1, [](auto& p) { p.bootstrapCheckbox.on = true; },
         msg::kSelectCovariance, msg::kSeeCovarianceTab, retry, nullptr},
        {"bootstrap: no output file", 1,
         [](auto& p) {
             p.bootstrapCheckbox.on = true;
             // Choosing analysis 1 leaves the covariance unselected, as the row above shows. It
             // has to be set here and in the later bootstrap rows, or they would stop at the
             // covariance alert before reaching their own check.
             p.covarianceMatrix.selected = 0;
             p.outputFile.text.clear();
         },
         msg::kEnterBootstrapOutput, msg::kSeeOutputOptionsTab, retry, nullptr},
        {"bootstrap: no model file", 1,
         [](auto& p) {
             p.bootstrapCheckbox.on = true;
             p.covarianceMatrix.selected = 0;
             p.inputFile.path.reset();
         },
         msg::kEnterModelInput, msg::kSeeOutputOptionsTab, retry, nullptr},
        {"bootstrap: one component to test", 1,
         [](auto& p) {
             // The g of 1 and the method are already in the record when the refusal comes, so a
             // refused OK is not rolled back.
             p.bootstrapCheckbox.on = true;
             p.covarianceMatrix.selected = 0;
             p.bootstrapGValueStepperDidChange(1);
         },
         msg::kComponentsToTest, msg::kEnterComponents, retry,
         [](auto& p) { return p.ng0 == 1 && p.bootstrapSEMethod == 1; }},
        {"bootstrap: 9 replications", 1,
         [](auto& p) {
             // The kept values show how far OK got: the default g of 2 was accepted and stored,
             // and so was the 9 that is then refused.
             p.bootstrapCheckbox.on = true;
             p.covarianceMatrix.selected = 0;
             p.bootstrapNbReplicationsStepperDidChange(9);
         },
         msg::kBootstrapReplicationsMin, msg::kSeeBootstrapOptionsTab, retry,
         [](auto& p) { return p.bootstrapReplications == 9 && p.ng0 == 2; }},
        {"bootstrap: 9 random starts", 1,
         [](auto& p) {
             p.bootstrapCheckbox.on = true;
             p.covarianceMatrix.selected = 0;
             p.randomStartStepperDidChange(9);
         },
         msg::kRandomStartsMin, msg::kSeeBootstrapOptionsTab, retry, nullptr},
        {"standard errors: 9 replications", 1,
         [](auto& p) {
             // With the standard error box alone the method is stored as 2; the bootstrap test
             // alone gives 1.
             p.standardErrorCheckbox.on = true;
             p.covarianceMatrix.selected = 0;
             p.seNbReplicationsStepperDidChange(9);
         },
         msg::kErrorReplicationsMin, msg::kSeeBootstrapOptionsTab, retry,
         [](auto& p) { return p.seReplications == 9 && p.bootstrapSEMethod == 2; }},
        {"specified g: as many entities as variables", 2, [](auto& p) { p.entitiesText.text = "3"; },
         msg::kCheckVariablesEntities, msg::kSelectDifferentDataSet, retry,
         [](auto& p) { return p.ng0 == 3; }},
        {"specified g: one component", 2, [](auto& p) { p.fixedStepperDidChange(1); }, msg::kComponentsMin,
         msg::kEnterComponents, retry, [](auto& p) { return p.ng0 == 1; }},
        {"specified g: no covariance", 2, noCovariance, msg::kSelectCovariance, msg::kSeeCovarianceTab, retry,
         nullptr},
        {"specified g: no start", 2, [](auto& p) { p.initialMatrix.selected.reset(); },
         msg::kSelectInitialization, msg::kSeeStartingMethodsTab, retry, nullptr},
        {"specified g: no automatic start", 2,
         [](auto& p) { p.kmeansCheckbox.on = p.randomStartCheckbox.on = false; },
         msg::kSelectAutomaticGrouping, msg::kSeeStartingMethodsTab, retry,
         [](auto& p) { return p.initialInt == 3; }},
        {"specified g: 4 K-means starts",
         2,
         [](auto& p) { p.kmeansStepperDidChange(4); },
         msg::kCheckAutomaticReplications,
         msg::kSeeStartingMethodsTab,
         {"Ok", "Cancel"},
         [](auto& p) { return p.kmeansStart == 4; }},
        {"specified g: user grouping without its file", 2,
         [](auto& p) {
             // Row 0 of the starts is stored as 1. The start is recorded before its input file is
             // looked for, so it survives the refusal.
             p.initialMatrix.selected = 0;
             p.inputFile.path.reset();
         },
         msg::kEnterStartInput, msg::kSeeOutputOptionsTab, retry, [](auto& p) { return p.initialInt == 1; }},
        {"range: percentage 4 is reset to 100", 3, [](auto& p) { p.pctDataStepperDidChange(4); },
         msg::kCheckPercentage, msg::kPercentageReset, retry,
         [](auto& p) {
             // The record keeps the refused 4 while the text, the stepper and the linked grouping
             // field are put back to 100. The next OK would therefore read 100 from the controls.
             return p.pctData == 4 && p.pctDataText.text == "100" && p.pctDataStepper.value == 100 &&
                    p.pctDataGroupingText.text == "100";
         }},
        {"range: maximum g not below the entities", 3, [](auto& p) { p.searchMaxStepperDidChange(10); },
         msg::kCheckVariablesEntities, msg::kSelectDifferentDataSet, retry, nullptr},
        {"range: significance level 1", 3,
         [](auto& p) {
             // A level of 1 is refused, while the default of 5 passes in the table of successes.
             // By then the range 2 to 5 has been stored, so the bounds are checked before the
             // level.
             p.bootstrapCheckbox.on = p.pvalueStoppingCheckBox.on = true;
             p.bootstrapLevelStepperDidChange(1);
         },
         msg::kSignificanceAboveOne, msg::kSeeBootstrapErrorTab, retry,
         [](auto& p) { return p.ng0 == 2 && p.ng1 == 5 && p.levelSignificance == 1; }},
        {"range: 9 K-means starts of the bootstrap", 3,
         [](auto& p) {
             // With the bootstrap test on, 9 K-means starts are refused; the table of successes
             // has the same set-up with 12. The 99 test replications have been stored by this
             // point.
             p.bootstrapCheckbox.on = true;
             p.kmeansStepperDidChange(9);
         },
         msg::kKMeansStartsMin, msg::kSeeBootstrapErrorTab, retry,
         [](auto& p) { return p.bootstrapTestReplications == 99; }},
        {"range: no covariance", 3, noCovariance, msg::kSelectCovariance, msg::kSeeCovarianceTab, retry,
         nullptr},
        {"discriminant: no covariance", 4, noCovariance, msg::kSelectCovariance, msg::kPleaseSeeCovarianceTab,
         retry, nullptr},
        {"discriminant: no output file", 4, [](auto& p) { p.outputFile.text.clear(); }, msg::kEnterOutputFile,
         msg::kSeeOutputOptionsTab, retry, nullptr},
        {"prediction: no entities", 5, [](auto& p) { p.entitiesText.text = "0"; },
         msg::kCheckVariablesEntitiesLower, msg::kEntitiesAboveComponents, retry, nullptr},
        {"prediction: missing input file", 5, [](auto& p) { p.inputFile.path = "/no/such/model.txt"; },
         msg::kEnterModelInput, msg::kSeeOutputOptionsTab, retry, nullptr},
        {"allocation: a folder as input file", 6, [this](auto& p) { p.inputFile.path = root().string(); },
         msg::kEnterModelInput, msg::kSeeOutputOptionsTab, retry,
         [](auto& p) { return p.inputOptionsFile.empty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pane = paneFor(c.analysis);
        // Hides the fixture's member of the same name, so the rest of the loop works on this row's
        // pane and leaves the shared one alone.
        PreferenceController& prefs = *pane;
        c.edit(prefs);
        // Cleared after the edit, so that alerts raised while preparing the pane are not counted
        // as part of OK.
        alerts().clear();
        alerts().setDefaultAnswer(1);  // "Retry" (or "Cancel" of an Ok/Cancel question)
        prefs.okOptions();
        // Exactly one alert means that the first failed check ends the validation. It is an ASSERT
        // because the lines below read the last alert.
        ASSERT_EQ(alerts().count(), 1u);
        EXPECT_EQ(alerts().last().title, c.message);
        EXPECT_EQ(alerts().last().informativeText, c.informative);
        EXPECT_EQ(alerts().last().buttons, c.buttons);
        EXPECT_TRUE(prefs.errorFlag);
        // The answer with index 1 is kept as 1001.
        EXPECT_EQ(prefs.alertReturn, 1001);
        EXPECT_EQ(prefs.analysisModel, c.analysis);
        // OK stays available so that the analyst can correct the entry and try again, while Run
        // remains closed until a set-up has passed.
        EXPECT_TRUE(prefs.okButton.enabled);
        EXPECT_FALSE(prefs.runPreferencesButton.enabled);
        if (c.kept) {
            EXPECT_TRUE(c.kept(prefs));
        }
    }
}

// The check of the input file asked only "exists and is not a folder": a named pipe was taken (the run then
// blocked in its open for ever) and so was a device (read until the memory ran out). What is no file is
// refused, saying what it is.
TEST_F(PreferenceControllerTest, AnInputFileThatIsNoFileIsRefusedSayingWhatItIs) {
    const std::string pipe = (root() / "model.pipe").string();
    // Nothing has the pipe open for writing, so OK has to judge it by its kind. Opening it for
    // reading would wait for a writer and hang the test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const int analysis : {5, 6}) {
        SCOPED_TRACE(analysis);
        auto pane = paneFor(analysis);
        PreferenceController& prefs = *pane;
        prefs.inputFile.path = pipe;
        alerts().clear();
        alerts().setDefaultAnswer(1);
        prefs.okOptions();
        ASSERT_EQ(alerts().count(), 1u);
        EXPECT_EQ(alerts().last().title, msg::kEnterModelInput);
        // The usual hint to see the output options tab gives way to a text that names the path and
        // its kind, under the same title as for a missing file.
        EXPECT_EQ(alerts().last().informativeText,
                  pipe + " is a named pipe, not a file: only a file can be read as input.");
        EXPECT_TRUE(prefs.errorFlag);
        EXPECT_TRUE(prefs.inputOptionsFile.empty());
    }
}

TEST_F(PreferenceControllerTest, WhatASuccessfulOkStores) {
    // One accepted set-up. The titles listed are those raised on the way, in order; the closing
    // message is added by the loop, so an empty list means that nothing was asked.
    struct Case {
        const char* name;
        int analysis;
        Edit edit;
        std::function<bool(const PreferenceController&)> stored;
        std::vector<std::string> alertsBeforeTheSuccess;  // titles
    };
    const Case cases[] = {
        {"simulation",
         0,
         [](auto&) {},
         [](auto& p) { return p.ng0 == 3 && !p.inputOptionsFile.empty(); },
         {}},
        {"bootstrap test only",
         1,
         [](auto& p) {
             p.bootstrapCheckbox.on = true;
             // The covariance is stored as the row plus one, so row 3 gives 4.
             p.covarianceMatrix.selected = 3;
         },
         [](auto& p) {
             return p.bootstrapSEMethod == 1 && p.bootstrapReplications == 99 && p.ng0 == 2 &&
                    p.covariance == 4;
         },
         {}},
        {"standard errors only",
         1,
         [](auto& p) {
             // Row 1 of the estimation methods is stored as 1, without the shift that the
             // covariance has.
             p.standardErrorCheckbox.on = true;
             p.covarianceMatrix.selected = 0;
             p.estimationMethodMatrix.selected = 1;
         },
         [](auto& p) {
             return p.bootstrapSEMethod == 2 && p.seReplications == 50 && p.estimationMethod == 1;
         },
         {}},
        {"both boxes, information-based errors",
         1,
         [](auto& p) {
             p.bootstrapCheckbox.on = p.standardErrorCheckbox.on = true;
             // Row 0 would normally be stored as covariance 1. Information-based errors turn it
             // into 2, and the alert listed for this row accompanies that change. Estimation row 3
             // reaches the engine's options as 4.
             p.covarianceMatrix.selected = 0;
             p.estimationMethodMatrix.selected = 3;
         },
         [](auto& p) {
             return p.bootstrapSEMethod == 3 && p.bootstrapReplications == 99 && p.seReplications == 50 &&
                    p.covariance == 2 && p.finiteMixOptions().estimationMethod == 4;
         },
         {msg::kInformationBased}},
        {"specified g, hierarchical starts by the sliders",
         2,
         [](auto& p) {
             p.hierarchicalTestCheckbox.on = true;
             // Marks the first and the last of the seven methods, with one slider in the middle
             // and the other at zero, to show how a slider decides the number of starts per
             // method.
             p.hierarchicalMethodsMatrix.cells[0] = p.hierarchicalMethodsMatrix.cells[6] = true;
             p.nearestNeigborSlider.value = 50;
             p.wardsMethodSlider.value = 0;
             p.kmeansCheckbox.on = false;
         },
         [](auto& p) {
             // The three lists run in parallel, one position per start. Method 0 with its slider
             // at 50 gives two starts, one with flag 1 and one with flag 0; method 6 with its
             // slider at 0 gives a single start with flag 0. K-means counts 0 because its box is
             // off, and the 10 random starts stay.
             return p.isuStandardArray == std::vector<long>{1, 0, 0} &&
                    p.isHierArray == std::vector<long>{0, 0, 6} &&
                    p.betaArray == std::vector<double>{1, 1, 1} && p.kmeansStart == 0 && p.randomStart == 10;
         },
         {}},
        {"specified g, hierarchical box without a method",
         2,
         [](auto& p) { p.hierarchicalTestCheckbox.on = true; },
         [](auto& p) { return p.isHierArray.empty() && p.initialInt == 3; },
         {}},
        {"range with equal bounds asks nothing",
         3,
         [](auto& p) { p.searchMaxStepperDidChange(2); },
         [](auto& p) { return p.ng0 == 2 && p.ng1 == 2 && p.bootstrapSEMethod == 0; },
         {}},
        {"range 4 to 3, continue with Max=Min+1",
         3,
         [](auto& p) {
             // The minimum of 4 lies above the maximum of 3. Continuing sets the maximum to 4 + 1
             // = 5, in the record and in both controls, so the pane shows what will be run.
             p.searchMinStepperDidChange(4);
             p.searchMaxStepperDidChange(3);
         },
         [](auto& p) { return p.ng1 == 5 && p.searchMaxText.text == "5" && p.searchMaxStepper.value == 5; },
         {msg::kCheckClusters}},
        {"range, percentage 5",
         3,
         [](auto& p) { p.pctDataStepperDidChange(5); },
         [](auto& p) { return p.pctData == 5; },
         {}},
        {"range with the bootstrap test",
         3,
         [](auto& p) {
             p.bootstrapCheckbox.on = p.pvalueStoppingCheckBox.on = true;
             p.kmeansStepperDidChange(12);
         },
         [](auto& p) {
             return p.bootstrapSEMethod == 1 && p.bootstrapTestReplications == 99 &&
                    p.levelSignificance == 5 && p.kmeansStart == 12 && p.randomStart == 10;
         },
         {}},
        {"discriminant keeps its output file and takes its g",
         4,
         [](auto& p) { p.fixedStepperDidChange(2); },
         [](auto& p) { return p.outputFile.enabled && p.ng0 == 2 && p.covariance == 2; },
         {}},
        {"prediction",
         5,
         [](auto&) {},
         [](auto& p) { return p.covariance == 2 && !p.covarianceMatrix.enabled; },
         {}},
        {"allocation needs no covariance; extra options do not apply",
         6,
         [](auto& p) {
             // Extra options are dropped with a message instead of a refusal: the list ends up
             // empty, the flag off, and OK still succeeds.
             p.setupExtraOptionsCheckbox.on = true;
             p.extraOptionsMatrix.cells[0] = true;
         },
         [](auto& p) { return p.covariance == 2 && p.extraOptionsArray.empty() && !p.extraOptionsFlag; },
         {msg::kExtraNotForAllocation}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pane = paneFor(c.analysis);
        PreferenceController& prefs = *pane;
        c.edit(prefs);
        alerts().clear();
        prefs.okOptions();
        EXPECT_TRUE(succeeded(prefs));
        std::vector<std::string> titles;
        for (const auto& a : alerts().alerts()) titles.push_back(a.title);
        std::vector<std::string> expected = c.alertsBeforeTheSuccess;
        expected.push_back(msg::kOptionsSet);
        // The whole sequence is compared, so an unexpected question fails the test just as a
        // missing one does.
        EXPECT_EQ(titles, expected);
        EXPECT_TRUE(c.stored(prefs));
        EXPECT_TRUE(prefs.defaultButton.enabled && prefs.cancelButton.enabled);
    }
}

TEST_F(PreferenceControllerTest, OkWithoutAnAnalysisAndTwoOksInARow) {
    // Without an analysis OK fails silently: no alert, the error flag set and the model recorded
    // as -1. The covariance is still read from its matrix, row 0 giving 1, and g keeps its 3.
    prefs.setupMatrix.selected.reset();
    prefs.covarianceMatrix.selected = 0;
    prefs.okOptions();
    EXPECT_TRUE(alerts().empty());
    EXPECT_TRUE(prefs.errorFlag);
    EXPECT_TRUE(prefs.okButton.enabled);
    EXPECT_EQ(prefs.analysisModel, -1);
    EXPECT_EQ(prefs.covariance, 1);
    EXPECT_EQ(prefs.ng0, 3);

    // The lists hold the entries of the last OK only.
    const auto hierarchicalOk = [this](int method) {
        // Restores the defaults before each OK, then clears both check columns by hand, so that a
        // mark from the previous round cannot account for an extra entry.
        prefs.defaultOptions();
        prefs.hierarchicalMethodsMatrix.cells.assign(7, false);
        prefs.extraOptionsMatrix.cells.assign(10, false);
        prefs.hierarchicalTestCheckbox.on = true;
        prefs.hierarchicalMethodsMatrix.cells[static_cast<std::size_t>(method)] = true;
        prefs.setupExtraOptionsCheckbox.on = true;
        // The same index is used in both columns to show their different numbering: methods are
        // stored as the index itself, extra options as the index plus one.
        prefs.extraOptionsMatrix.cells[static_cast<std::size_t>(method)] = true;
        prefs.okOptions();
    };
    // Two rounds with different methods. If OK appended to its lists, the second would leave 2 and
    // 3 among the methods and 3 and 4 among the options.
    hierarchicalOk(2);
    hierarchicalOk(3);
    EXPECT_THAT(prefs.isHierArray, ElementsAre(3));
    EXPECT_THAT(prefs.extraOptionsArray, ElementsAre(4));
}

TEST_F(PreferenceControllerTest, ExtraOptionsAndTComponents) {
    // One combination of analysis, estimation row and value list. No method means that no row is
    // selected, and a null refusal means that OK must succeed.
    struct Case {
        const char* name;
        int analysis;
        std::optional<std::size_t> method;
        const char* values;
        bool bootstrap;
        const char* refusal;  // null: accepted
    };
    // The number of values has to match g: three for the default g of 3, and five for the range,
    // whose default maximum is 5. Row 3 is accepted with an empty list. Bootstrap replications and
    // simulation are refused whatever the list holds.
    const Case cases[] = {
        {"three values for g = 3", 2, 0, "5,5,5", false, nullptr},
        {"two values for g = 3", 2, 1, "5,5", false, msg::kTCountMismatch},
        {"no method", 2, std::nullopt, "5,5,5", false, msg::kSelectTEstimation},
        {"moment estimates count nothing", 2, 3, "", false, nullptr},
        {"prediction", 5, 0, "5,5,5", false, nullptr},
        {"range without replications", 3, 2, "4,4,4,4,4", false, nullptr},
        {"range with bootstrap replications", 3, 2, "4,4,4,4,4", true, msg::kTOnlyWithBootstrap},
        {"bootstrap assessment", 1, 0, "5,5", true, msg::kTOnlyWithBootstrap},
        {"simulation", 0, 0, "5,5,5", false, msg::kTOnlyWithBootstrap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pane = paneFor(c.analysis);
        PreferenceController& prefs = *pane;
        // Chosen explicitly because analysis 1 starts without a covariance and would be refused
        // for that before its t components are looked at.
        prefs.covarianceMatrix.selected = 1;
        prefs.bootstrapCheckbox.on = c.bootstrap;
        prefs.setupExtraOptionsCheckbox.on = true;
        // Marked in descending order on purpose: the stored list is expected as 2, 9, in the order
        // of the column and not of the clicks.
        prefs.extraOptionsMatrix.cells[8] = true;
        prefs.extraOptionsMatrix.cells[1] = true;
        prefs.startToleranceText.text = "0.0001";
        prefs.finalMaxIterationText.text = "800";
        prefs.tNUEstimationMethod.selected = c.method;
        prefs.tNUValueText.text = c.values;
        alerts().clear();
        alerts().setDefaultAnswer(1);
        prefs.okOptions();
        // Checked before the branch, because the flag, the tolerance and the iteration count are
        // stored for refused rows as well as accepted ones.
        EXPECT_EQ(prefs.extraOptionsFlag, true);
        EXPECT_EQ(prefs.startEMTolerance, 0.0001);
        EXPECT_EQ(prefs.finiteMixOptions().finalEMIterations, 800);
        if (c.refusal) {
            ASSERT_EQ(alerts().count(), 1u);
            EXPECT_EQ(alerts().last().title, c.refusal);
            EXPECT_TRUE(prefs.errorFlag);
            EXPECT_FALSE(prefs.runPreferencesButton.enabled);
        } else {
            EXPECT_TRUE(succeeded(prefs));
            EXPECT_THAT(prefs.extraOptionsArray, ElementsAre(2, 9));
        }
    }
}

TEST_F(PreferenceControllerTest, AFailedSetUpStartsOverAndCancelAsks) {
    // "Cancel" at a refusal asks whether to give the set-up up; either answer starts over, the pane stays.
    for (int answer : {0, 1}) {
        // Analysis 1 with neither box ticked is certain to be refused, which provides the alert
        // that is then cancelled.
        choose(1);
        // Moves g away from its default, so that the 3 found afterwards proves a reset.
        prefs.fixedStepperDidChange(5);
        alerts().clear();
        // The first scripted answer presses Cancel on the refusal; the second answers the question
        // that follows, Ok in one round and Cancel in the other. Both rounds share the
        // expectations below.
        alerts().scriptAnswer(0);
        alerts().scriptAnswer(answer);
        prefs.okOptions();
        ASSERT_EQ(alerts().count(), 2u);
        // The whole request is compared, so the title, the text and the order of the buttons are
        // all fixed.
        EXPECT_EQ(alerts().last(),
                  (platform::AlertRequest{msg::kSetupFailed, msg::kSetupFailedText, {"Ok", "Cancel"}}));
        EXPECT_EQ(prefs.setupMatrix.selected, 2);
        EXPECT_EQ(prefs.fixedText.text, "3");
        EXPECT_TRUE(prefs.okButton.enabled && prefs.cancelButton.enabled && prefs.defaultButton.enabled);
        EXPECT_FALSE(prefs.runPreferencesButton.enabled);
    }

    // The cancel sheet: "No" changes nothing, "Yes" restores the defaults; Default is enabled either way.
    prefs.fixedStepperDidChange(6);
    alerts().clear();
    // Index 1 is "No" in this sheet, so the 6 has to survive.
    alerts().scriptAnswer(1);
    prefs.cancelOptions();
    EXPECT_EQ(alerts().last(),
              (platform::AlertRequest{msg::kCancellingSetup, msg::kCancellingSetupText, {"Yes", "No"}}));
    EXPECT_EQ(prefs.fixedText.text, "6");
    EXPECT_TRUE(prefs.defaultButton.enabled);
    // Index 0 is "Yes", and g goes back to 3.
    alerts().scriptAnswer(0);
    prefs.cancelOptions();
    EXPECT_EQ(prefs.fixedText.text, "3");
    EXPECT_TRUE(prefs.defaultButton.enabled && prefs.okButton.enabled);
}

TEST_F(PreferenceControllerTest, ControlStatesOfTheAnalyses) {
    choose(3);
    // For a range the radio is moved to its second row and locked, since the analysis itself
    // implies a search.
    EXPECT_EQ(prefs.fixedSearchRadio.selected, 1);
    EXPECT_FALSE(prefs.fixedSearchRadio.enabled);
    EXPECT_FALSE(prefs.standardErrorCheckbox.on || prefs.standardErrorCheckbox.enabled);
    EXPECT_EQ(prefs.covarianceMatrix.selected, 1);
    EXPECT_TRUE(prefs.searchMaxText.enabled && prefs.searchMinStepper.enabled);
    for (int analysis : {5, 6}) {
        choose(analysis);
        // A selection counts as true when one is present, even if it is row 0, so this requires
        // the seed boxes to be truly empty.
        EXPECT_FALSE(prefs.seedXCombobox.selected || prefs.seedZCombobox.selected ||
                     prefs.seedYCombobox.enabled);
        EXPECT_FALSE(prefs.covarianceMatrix.selected);
    }
    // Follows the loop, so it describes the pane as analysis 6 left it.
    EXPECT_FALSE(prefs.bootstrapCheckbox.enabled || prefs.setupExtraOptionsCheckbox.enabled);
    for (int analysis : {0, 1, 2, 3}) {
        choose(analysis);
        // The loop above emptied the seed boxes, so this shows that going back to analyses 0 to 3
        // fills and reopens them instead of leaving them blank.
        EXPECT_EQ(prefs.seedYCombobox.selected, 0u);
        EXPECT_TRUE(prefs.seedYCombobox.enabled);
    }
    // A row outside the analyses changes nothing.
    prefs.setupMatrix.selected = 7;
    // The pane still has the state of analysis 3, and the unknown row must neither empty nor close
    // the seed boxes.
    prefs.modelSelection();
    EXPECT_TRUE(prefs.seedYCombobox.enabled);

    // Tabs by analysis: Setup, Starting Methods, Covariance & Output, Covariance & Output Options,
    // Bootstrap & Error, Extra Options.
    const std::map<int, std::string> tabs = {{0, "101000"}, {1, "101010"}, {2, "111000"}, {3, "111011"},
                                             {4, "101000"}, {5, "101000"}, {6, "100000"}, {-1, "111111"}};
    // The order of this list gives the digits their meaning: "111000" for analysis 2 opens Setup,
    // Starting Methods and Covariance & Output and refuses the other three.
    const char* identifiers[] = {
        kSetupTab,          kStartingMethodsTab, kCovarianceOutputTab, kCovarianceOutputOptionsTab,
        kBootstrapErrorTab, kExtraOptionsTab};
    for (const auto& [analysis, open] : tabs) {
        // The key -1 stands for no selection, where every tab opens. The selection is set without
        // calling modelSelection, so the answer has to come from the matrix as it is at that
        // moment.
        if (analysis < 0)
            prefs.setupMatrix.selected.reset();
        else
            prefs.setupMatrix.selected = analysis;
        std::string answer;
        for (const char* tab : identifiers) answer += prefs.tabViewShouldSelectTabViewItem(tab) ? '1' : '0';
        EXPECT_EQ(answer, open) << analysis;
    }
}

TEST_F(PreferenceControllerTest, SteppersShowOneNumberInTheirRowAndTheInputFileIsChosen) {
    // The starts appear both on the starting methods and among the bootstrap options. Moving one
    // stepper has to update the two texts and the other stepper, or the next OK could read an
    // outdated number.
    prefs.kmeansStepperDidChange(17);
    EXPECT_EQ(prefs.kmeansText.text, "17");
    EXPECT_EQ(prefs.bootstrapKMText.text, "17");
    EXPECT_EQ(prefs.bootstrapKMStepper.value, 17);
    prefs.randomStartStepperDidChange(21);
    EXPECT_EQ(prefs.bootstrapRSText.text, "21");
    prefs.pctDataStepperDidChange(40);
    EXPECT_EQ(prefs.pctDataGroupingText.text, "40");
    // The percentage reaches this field as soon as the stepper moves, before OK.
    EXPECT_EQ(prefs.modelPD, 40);

    std::optional<std::string> chosen;
    // The chooser captures the variable by reference, so assigning to it below changes what the
    // next call returns. It starts empty, which stands for a cancelled choice.
    prefs.setInputFileChooser([&] { return chosen; });
    prefs.setInputFileOptions();
    EXPECT_EQ(alerts().last(), (platform::AlertRequest{msg::kCancellingChoice, msg::kFileNotOpened, {"Ok"}}));
    // A folder is a path but not a model file, so it is refused and sets the error flag.
    chosen = root().string();
    prefs.setInputFileOptions();
    EXPECT_EQ(alerts().last(),
              (platform::AlertRequest{msg::kMissingModelData, msg::kMissingModelDataText, {"Ok", "Cancel"}}));
    EXPECT_TRUE(prefs.errorFlag);
    alerts().clear();
    chosen = inputPath;
    // An accepted file raises a single message and its path goes into the input control.
    prefs.setInputFileOptions();
    EXPECT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().title, msg::kOpeningModel);
    EXPECT_EQ(prefs.inputFile.path, inputPath);
}

// Per analysis, the record after OK as the engine's set-up turns it into its option table (the options
// that are not 0), its numbers of components and its random seeds.
TEST_F(PreferenceControllerTest, TheEngineReadsTheRecordOfEachAnalysis) {
    // Forty rows of three variables, computed so that the data are the same in every run. Row 1,
    // for example, is 0.37, 0.53 + 1 = 1.53 and 0.58 - 1 = -0.42.
    std::vector<double> x;
    for (int i = 0; i < 40; ++i)
        x.insert(x.end(),
                 {(i * 37 % 101) * 0.01, (i * 53 % 97) * 0.01 + i % 3, (i * 29 % 89) * 0.02 - i % 2});
    // Means, lower triangles of the covariance matrices and proportions of two components.
    const std::string twoComponents = "0 0 0  3 3 3\n1 0.2 1 0.1 0.3 1\n1 -0.1 2 0 0.2 1.5\n0.4 0.6\n";
    // One group number per entity, alternating 0 and 1, to match the forty rows above.
    std::string grouping;
    for (int i = 0; i < 40; ++i) grouping += std::to_string(i % 2) + "\n";
    struct Case {
        int analysis;
        Edit edit;
        std::string input;
        // Maps an index of the engine's option table to its expected value. Entries left out must
        // be 0, because the loop below collects whatever is not.
        std::map<int, long> options;
        long g, gmax;
    };
    // Entry 7 equals the number of the analysis, which is why it is missing for analysis 0, where
    // its value is 0. The two numbers after the table are g and the largest g; they differ for
    // analysis 1, with 2 and 3, and for the range.
    const Case cases[] = {
        {0, [](auto& p) { p.fixedStepperDidChange(2); }, twoComponents, {{22, 1}}, 2, 2},
        {1,
         [](auto& p) {
             // With both boxes on, entries 9 and 16 are both 50, the default count of the standard
             // errors, although the test has a default of 99. The range below, with the test
             // alone, has 99 in entry 9.
             p.bootstrapCheckbox.on = p.standardErrorCheckbox.on = true;
             p.covarianceMatrix.selected = 1;
             p.estimationMethodMatrix.selected = 0;
         },
         twoComponents,
         {{0, 67}, {3, 3}, {4, 10}, {7, 1}, {9, 50}, {16, 50}, {17, 1}, {22, 1}, {25, 10}},
         2,
         3},
        {2, [](auto&) {}, "", {{0, 67}, {3, 3}, {4, 10}, {7, 2}, {25, 10}}, 3, 3},
        {3,
         [](auto& p) {
             // Lowers the maximum from its default of 5 while the minimum stays at 2, which gives
             // the 2 and 4 expected below.
             p.searchMaxStepperDidChange(4);
             p.bootstrapCheckbox.on = true;
         },
         "",
         {{0, 67}, {3, 3}, {4, 10}, {7, 3}, {9, 99}, {25, 10}},
         2,
         4},
        {4,
         [](auto& p) { p.fixedStepperDidChange(2); },
         "0 0\n1 1\n-1 -1\n",
         {{3, 1}, {5, 2}, {7, 4}, {11, 1}},
         2,
         2},
        {5,
         [](auto& p) { p.fixedStepperDidChange(2); },
         twoComponents,
         {{3, 2}, {5, 1}, {7, 5}, {22, 1}},
         2,
         2},
        {6, [](auto& p) { p.fixedStepperDidChange(2); }, grouping, {{7, 6}, {23, 1}}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.analysis);
        auto pane = paneFor(c.analysis);
        PreferenceController& prefs = *pane;
        // Replaces the pane's usual 10, so that the number of entities agrees with the rows handed
        // to the engine.
        prefs.entitiesText.text = "40";
        // Same path as the pane already holds, so just the content changes. For analyses 2 and 3
        // it becomes an empty file, which neither OK nor the set-up objects to.
        writeFile(inputPath, c.input);
        c.edit(prefs);
        alerts().clear();
        prefs.okOptions();
        // Stops here on a refusal, because the set-up would then read an incomplete record.
        ASSERT_TRUE(succeeded(prefs));

        norvatek::testing::EngineHarness h(x, 3);
        // The hand-over from the pane to the engine: from here on the values checked are the
        // engine's own, derived from this record.
        h.engine.prefs = prefs.finiteMixOptions();
        // The set-up has to finish as Ready before its table means anything. On failure the run
        // code and the last alert are printed to show why.
        ASSERT_EQ(h.setup(prefs.analysisModel), FiniteMixEngine::SetupOutcome::Ready)
            << h.engine.run.code << " " << (alerts().empty() ? "" : alerts().last().informativeText);
        // Reduces the forty entries to those that are not 0, so that a mismatch prints as a short
        // map.
        std::map<int, long> options;
        for (int i = 0; i < 40; ++i)
            if (h.engine.options[static_cast<std::size_t>(i)] != 0)
                options[i] = h.engine.options[static_cast<std::size_t>(i)];
        EXPECT_EQ(options, c.options);
        EXPECT_EQ(h.engine.run.components, c.g);
        EXPECT_EQ(h.engine.run.maxComponents, c.gmax);
        // Analyses 5 and 6 empty the seed boxes, so the seeds are compared for analyses 0 to 3,
        // whose boxes are filled.
        if (c.analysis <= 3) {
            EXPECT_EQ(h.engine.seeds, (std::array<long, 3>{1971, 32, 7000}));
        }
    }
}

}  // namespace

namespace {

// The controls are the board's, under their names, and a name the pane does not have is a fault. A check
// column's cells are its own marks: a copy (the board holds copies of the declared states) and an
// assignment each mark only their own cells.
TEST_F(PreferenceControllerTest, TheControlsAreTheBoardsAndEachColumnItsOwnCells) {
    // Written through the member and read through the board by name: both have to reach the same
    // control, and cells the same storage as marks.
    prefs.hierarchicalMethodsMatrix.cells[2] = true;
    EXPECT_TRUE(prefs.board()["hierarchicalMethodsMatrix"].marks[2]);
    // Equal addresses rule out a board that hands out copies.
    EXPECT_EQ(&prefs.board()["kmeansText"], &prefs.kmeansText);
    // A misspelt name must throw and not quietly create a new control that nothing else uses.
    EXPECT_THROW(prefs.board()["kmeansTxt"], InternalError);

    PreferenceControl column(3);
    PreferenceControl copy = column;
    // If the copied cells still referred to the marks of their source, this write would turn up in
    // column.
    copy.cells[1] = true;
    EXPECT_EQ(column.marks, std::vector<bool>(3, false));
    // Assignment has to carry the marks over and keep the cells bound to their own object. After
    // it, column holds the copied second mark and adds its first, giving true, true, false, while
    // copy keeps false, true, false.
    column = copy;
    column.cells[0] = true;
    EXPECT_EQ(copy.marks, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(column.marks, (std::vector<bool>{true, true, false}));
}

}  // namespace
